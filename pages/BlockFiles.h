#pragma once
// User block files: "blk\<id>.blk" in the program folder, a raw array of 10-byte records (the
// instrument key, a stock's server id or a contract's futures index, and the selector), read with
// the relative entries resolved or kept, written whole or appended one entry at a time.
#include <vector>

#include "market/Instrument.h"
#include "platform/core/String.h"

enum : DWORD { MAIN_USER_BLOCK = 5000 };

// The file of a block; the id is a number, so the name stays inside the "blk" folder.
CString BlockFilePath(DWORD nBlockId);

// The entries of a block file, relative entries resolved (whole products expanded) unless
// bKeepRelative; entries that name no instrument are dropped, but a relative entry of a variety
// this client does not know is kept as stored with index -1 (and logged). Empty when the file
// cannot be read.
std::vector<CodeItem> ReadBlockFile(const char* pszPath, bool bKeepRelative);
// Creates or empties the file and writes the entries (stocks by their server ids); false on failure.
bool WriteBlockFile(const CodeItem* pItems, int nCount, const char* pszPath);
// As above, without the entries a whole-product entry of their variety stands for.
bool WriteBlockFileFolded(const CodeItem* pItems, int nCount, const char* pszPath);
// Appends the instrument to a block unless it is there: 1 appended (the frame hears of it with
// frame command 273), 0 already there, -1 the file cannot be written. The command chooses the
// selector of a tradable contract: 34935-34946 the Nth month, 34947 the main contract, 34948 the
// whole product; 0 and 34934 the instrument itself.
int AppendToBlock(UINT nCommand, CodeItem item, DWORD nBlockId);

// A block id from a text of digits only (blanks around allowed); false for anything else.
bool ParseBlockId(const char* pszText, DWORD* pId);

// Whether a text can name a user block: not empty, none of the section names the file uses
// ("System", "UserBlock", "BlkTitle", "_ShOpt" ...) and no "=", ";", "[" or "]", which would
// break "BlkAttr.cfg".
bool IsValidBlockName(const CString& strName);
extern const char kBadBlockNameText[];
