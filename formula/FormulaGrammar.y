# The grammar of indicator formulas. The build turns it into the parser tables
# (tools/tablegen). Rule numbers count from 1 in the order below and are what the parser's
# actions are dispatched on: keep the order.

%token HASH 35 "#"
%token DOLLAR 36 "$"
%token LPAREN 40 "("
%token RPAREN 41 ")"
%token STAR 42 "*"
%token PLUS 43 "+"
%token MINUS 45 "-"
%token DOT 46 "."
%token SLASH 47 "/"
%token COLON 58 ":"
%token ASSIGN 61 ":="
%token SEMICOLON 257 ";"
%token COMMA 258 ","
%token UNDEF 259
%token AND 260
%token OR 261
%token EQ 262 "="
%token GT 263 ">"
%token LT 264 "<"
%token GE 265 ">="
%token LE 266 "<="
%token NOT 268
%token REAL 1000
%token INT 1001
%token VAR 1002
%token FUNC 1003
%token PARAM 1004
%token STRING 1005
%token SERIES 1006
%token REALFIELD 1007
%token CONST 1008
%token INDEXC 1009
%token DRAWSTYLE 1010
%token SIGNAL 1011
%token LINE_THICK 1012
%token REAL_HQ 1013
%token FINANCE 1014
%token CAPITAL 1015
%token RGB 1016
%token COMPOSITE 1017
%token COLOR 1018
%token THICK 1019
%token LEG 1020

%left AND OR
%left "=" ">" "<" ">=" "<="
%left "+" "-"
%left "*" "/"
%right UMINUS NOT

# Values popped by error recovery are freed.
%destructor expr FreeExpr
%destructor args FreeArgs

%%

program
    : program statement ";"
    | program ";"
    |
    | error ";"                             { ProgramError }
    ;

statement
    : VAR ":=" expr                         { Assign }
    | VAR ":" expr styles                   { NamedOutput }
    | expr styles                           { Output }
    ;

arg
    : number                                { ArgNumber }
    | COLOR                                 { ArgColor }
    | RGB "(" INT "," INT "," INT ")"       { ArgRgb }
    | datum                                 { ArgDatum }
    | VAR                                   { ArgVar }
    | PARAM                                 { ArgParam }
    | expr                                  { ArgExpr }
    | STRING                                { ArgString }
    ;

expr
    : expr AND expr                         { And }
    | expr OR expr                          { Or }
    | expr relop expr %prec "="             { Compare }
    | expr "+" expr                         { Add }
    | expr "-" expr                         { Subtract }
    | expr "*" expr                         { Multiply }
    | expr "/" expr                         { Divide }
    | "(" expr ")"                          { Parenthesis }
    | "(" expr error                        { ParenthesisUnclosed }
    | "-" expr %prec UMINUS                 { Negate }
    | NOT expr                              { Not }
    | number                                { ExprNumber }
    | VAR                                   { ExprVar }
    | datum                                 { ExprDatum }
    | PARAM                                 { ExprParam }
    | FUNC "(" args ")"                     { Call }
    | FUNC "(" args error                   { CallUnclosed }
    | UNDEF                                 { Undefined }
    ;

relop
    : "="                                   { RelEq }
    | ">"                                   { RelGt }
    | ">="                                  { RelGe }
    | "<"                                   { RelLt }
    | "<="                                  { RelLe }
    ;

datum
    : LEG datum                             { Leg }
    | SERIES                                { Series }
    | CONST                                 { Const }
    | INDEXC                                { IndexConst }
    | CAPITAL                               { Capital }
    | REALFIELD                             { RealField }
    | REAL_HQ "(" INT ")"                   { RealHq }
    | FINANCE "(" INT ")"                   { Finance }
    | COMPOSITE "(" STRING ")"              { Composite }
    ;

args
    : args "," arg                          { ArgsAppend }
    | arg                                   { ArgsFirst }
    |                                       { ArgsEmpty }
    ;

styles
    : styles "," style                      { StylesAppend }
    |                                       { StylesEmpty }
    ;

style
    : DRAWSTYLE                             { StyleDraw }
    | SIGNAL                                { StyleSignal }
    | COLOR                                 { StyleColor }
    | THICK                                 { StyleThick }
    | LINE_THICK "(" INT ")"                { StyleLineThick }
    | RGB "(" INT "," INT "," INT ")"       { StyleRgb }
    ;

number
    : INT                                   { NumberInt }
    | REAL                                  { NumberReal }
    ;
