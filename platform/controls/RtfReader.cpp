// A small RTF reader for the program's own texts: plain paragraphs, \b, \i, \ul, \cf with a
// colour table, \fs, \f with a font table, GBK bytes as \'xx, \u with its fallback, and the
// groups that hold them. Destinations it does not know (\*, pictures, style sheets) are skipped.
#include <cctype>
#include <string>
#include <vector>

#include "platform/core/Gbk.h"
#include "platform/controls/RichEditCtrl.h"

namespace platform {
namespace {

// Where the bytes of the current group go. Skip can only be left by closing its group, because
// Word returns early there and nested groups inherit it.
enum class Dest { Text, FontTable, ColorTable, Skip };

// One group's formatting. '{' pushes a copy and '}' drops it, so changes made inside a group end
// with it.
struct State {
    Dest dest { Dest::Text };
    bool bold { false };
    bool italic { false };
    bool underline { false };
    int color { 0 };  // index into the colour table; 0: automatic
    int fs { 0 };     // half-points; 0: not given
    int font { -1 };
    int uc { 1 };     // fallback characters after \u
};

struct Color {
    COLORREF rgb;
    bool autoColor;
};

// One pass over the bytes: Read splits them, Control decodes what follows a backslash, Word acts
// on control words, and Byte routes characters by destination. It keeps pointers into the caller's
// buffer without copying, so the buffer must live until Read returns.
class Reader {
public:
    Reader(const char* data, size_t size) : m_p(data), m_end(data + size) {}

    std::vector<RtfRun> Read() {
        // The base state stays on the stack even when there are more '}' than '{', so Cur() always
        // has an element to return.
        m_stack.push_back(State {});
        while (m_p < m_end) {
            char c = *m_p++;
            switch (c) {
            case '{': m_stack.push_back(Cur()); break;
            case '}':
                // A last font entry may lack its ';', so the closing brace stores it too. This has
                // to happen before the pop, while the destination is still FontTable.
                if (Cur().dest == Dest::FontTable) EndFontEntry();
                if (m_stack.size() > 1) m_stack.pop_back();
                break;
            case '\\': Control(); break;
            case '\r':
            case '\n': break;
            default: Byte((unsigned char)c); break;
            }
        }
        // The last paragraph mark of a document adds no empty line.
        if (!m_runs.empty()) {
            std::string& t = m_runs.back().text;
            if (t.size() >= 2 && t.compare(t.size() - 2, 2, "\r\n") == 0) t.resize(t.size() - 2);
            // When the final mark had a look of its own, its run is now empty and is dropped.
            if (t.empty()) m_runs.pop_back();
        }
        // Colours and fonts are looked up after the whole input is read; until then the runs carry
        // only table numbers.
        std::vector<RtfRun> out;
        for (const Run& r : m_runs) {
            RtfRun run;
            run.text = CString(r.text);
            run.bold = r.state.bold;
            run.italic = r.state.italic;
            run.underline = r.state.underline;
            run.halfPoints = r.state.fs;
            // Index 0, an index outside the table and an entry without components all leave the
            // run at its default, automatic colour.
            if (r.state.color > 0 && r.state.color < (int)m_colors.size() && !m_colors[(size_t)r.state.color].autoColor) {
                run.color = m_colors[(size_t)r.state.color].rgb;
                run.autoColor = false;
            }
            // There is no break, so if a font number was defined twice the later entry wins.
            for (const auto& f : m_fonts) {
                if (f.first == r.state.font) run.face = CString(f.second);
            }
            out.push_back(run);
        }
        return out;
    }

private:
    struct Run {
        State state;
        std::string text;
    };

    State& Cur() { return m_stack.back(); }

    // Compares what shows in the text; dest and uc are left out so that they don't split runs.
    // Colours compare by index, not by RGB value.
    static bool SameLook(const State& a, const State& b) {
        return a.bold == b.bold && a.italic == b.italic && a.underline == b.underline && a.color == b.color && a.fs == b.fs &&
               a.font == b.font;
    }

    // Starts a run only when text arrives in a new look, so "\b\b0" with nothing between leaves no
    // empty run. A GBK character given as \'d6\'d0 arrives in two calls and joins up in the same
    // run.
    void Append(const std::string& bytes) {
        if (m_runs.empty() || !SameLook(m_runs.back().state, Cur())) m_runs.push_back(Run {Cur(), std::string()});
        m_runs.back().text += bytes;
    }

    // A character of the text (a byte of GBK) in the current destination.
    void Byte(unsigned char b) {
        if (m_skipChars > 0) {
            --m_skipChars;
            return;
        }
        switch (Cur().dest) {
        case Dest::Text: Append(std::string(1, (char)b)); break;
        case Dest::FontTable:
            if (b == ';') EndFontEntry();
            else m_fontName += (char)b;
            break;
        case Dest::ColorTable:
            if (b == ';') {
                // ';' closes an entry even if it is empty. "{\colortbl;\red255\green0\blue0;}"
                // gives entry 0 automatic and entry 1 red, so \cf1 is red.
                m_colors.push_back(Color {RGB(m_red, m_green, m_blue), !m_colorGiven});
                m_red = m_green = m_blue = 0;
                m_colorGiven = false;
            }
            break;
        case Dest::Skip: break;
        }
    }

    // Called for ';' and again for '}'. Resetting the index to -1 makes the second call store
    // nothing; a name without a preceding \f number is discarded.
    void EndFontEntry() {
        if (m_fontIndex >= 0 && !m_fontName.empty()) {
            while (!m_fontName.empty() && m_fontName.front() == ' ') m_fontName.erase(0, 1);
            m_fonts.emplace_back(m_fontIndex, m_fontName);
        }
        m_fontName.clear();
        m_fontIndex = -1;
    }

    void Unicode(const std::string& utf8) {
        if (Cur().dest == Dest::Text) Append(Utf8ToGbk(utf8));
    }

    void Control() {
        if (m_p >= m_end) return;
        char c = *m_p;
        // The cast matters: GBK bytes can be negative as plain char, which isalpha must not be
        // given.
        if (!isalpha((unsigned char)c)) {
            ++m_p;
            switch (c) {
            case '\'': {
                if (m_end - m_p < 2) return;
                int v = (int)strtol(std::string(m_p, 2).c_str(), nullptr, 16);
                m_p += 2;
                Byte((unsigned char)v);
                break;
            }
            // Affects the group's own state, so reading resumes with the outer destination after
            // its '}'.
            case '*': Cur().dest = Dest::Skip; break;
            case '\\':
            case '{':
            case '}': Byte((unsigned char)c); break;
            case '~': Byte(' '); break;
            case '\r':
            // A backslash at the end of a line acts as \par.
            case '\n': Word("par", false, 0); break;
            case '\t': Byte('\t'); break;
            default: break;  // \- \_ \| \: and the like
            }
            return;
        }
        std::string word;
        while (m_p < m_end && isalpha((unsigned char)*m_p)) word += *m_p++;
        bool hasParam = false;
        bool negative = false;
        long param = 0;
        if (m_p < m_end && *m_p == '-') {
            negative = true;
            ++m_p;
        }
        while (m_p < m_end && isdigit((unsigned char)*m_p)) {
            hasParam = true;
            param = param * 10 + (*m_p++ - '0');
            if (param > 1000000000) param = 1000000000;
        }
        if (negative) param = -param;
        // One space only ends the control word and is not text: "\b  x" yields " x".
        if (m_p < m_end && *m_p == ' ') ++m_p;
        Word(word, hasParam, (int)param);
    }

    void Word(const std::string& w, bool hasParam, int param) {
        State& s = Cur();
        // A switch such as \b is on without a number or with a nonzero one; \b0 turns it off.
        bool on = !hasParam || param != 0;
        // The tables come first because words change meaning there: \f names the entry being
        // defined, while in text it selects a font.
        if (s.dest == Dest::FontTable) {
            if (w == "f") m_fontIndex = param;
            return;
        }
        if (s.dest == Dest::ColorTable) {
            if (w == "red") m_red = param;
            else if (w == "green") m_green = param;
            else if (w == "blue") m_blue = param;
            else return;
            m_colorGiven = true;
            return;
        }
        if (s.dest == Dest::Skip) return;
        // Groups whose contents are not body text. With fldinst skipped, a field's instruction
        // stays hidden while its result, not listed, is read as text.
        static const char* const kSkipped[] = {"stylesheet", "info", "pict", "object", "header", "footer", "headerl",
                                               "headerr", "footerl", "footerr", "listtable", "listoverridetable",
                                               "rsidtbl", "generator", "xmlnstbl", "themedata", "colorschememapping",
                                               "latentstyles", "datastore", "fldinst", "filetbl", "revtbl", "footnote",
                                               "annotation", "bkmkstart", "bkmkend", "nonshppict", "shppict"};
        for (const char* d : kSkipped) {
            if (w == d) {
                s.dest = Dest::Skip;
                return;
            }
        }
        if (w == "fonttbl") s.dest = Dest::FontTable;
        else if (w == "colortbl") s.dest = Dest::ColorTable;
        else if (w == "par" || w == "line" || w == "row") Append("\r\n");
        else if (w == "tab" || w == "cell") Append("\t");
        else if (w == "b") s.bold = on;
        else if (w == "i") s.italic = on;
        else if (w == "ul") s.underline = on;
        else if (w == "ulnone") s.underline = false;
        else if (w == "cf") s.color = param;
        else if (w == "fs") s.fs = param;
        else if (w == "f") s.font = param;
        else if (w == "uc") s.uc = std::max(0, param);
        else if (w == "plain") {
            // Resets the look but keeps uc and the destination, which are not character
            // formatting.
            s.bold = s.italic = s.underline = false;
            s.color = 0;
            s.fs = 0;
            s.font = -1;
        } else if (w == "u") {
            unsigned cp = (unsigned)(param < 0 ? param + 65536 : param);
            std::string utf8;
            if (cp < 0x80) utf8 += (char)cp;
            else if (cp < 0x800) utf8 += {(char)(0xC0 | (cp >> 6)), (char)(0x80 | (cp & 0x3F))};
            else utf8 += {(char)(0xE0 | (cp >> 12)), (char)(0x80 | ((cp >> 6) & 0x3F)), (char)(0x80 | (cp & 0x3F))};
            Unicode(utf8);
            m_skipChars = s.uc;
        } else if (w == "emdash") Append("—");
        else if (w == "endash") Append("–");
        else if (w == "bullet") Append("•");
        else if (w == "lquote") Append("‘");
        else if (w == "rquote") Append("’");
        else if (w == "ldblquote") Append("“");
        else if (w == "rdblquote") Append("”");
        else if (w == "emspace" || w == "enspace" || w == "qmspace") Append(" ");
    }

    const char* m_p;
    const char* m_end;
    std::vector<State> m_stack;
    std::vector<Run> m_runs;
    std::vector<Color> m_colors;
    std::vector<std::pair<int, std::string>> m_fonts;
    std::string m_fontName;
    int m_fontIndex { -1 };
    int m_red { 0 }, m_green { 0 }, m_blue { 0 };
    // Tells an explicit black (\red0\green0\blue0) from an empty entry, which means automatic; the
    // components are 0 in both.
    bool m_colorGiven { false };
    int m_skipChars { 0 };
};

}  // namespace

// Null data gives an empty list, as does a size of 0.
std::vector<RtfRun> ParseRtf(const char* data, size_t size) {
    if (!data) return {};
    return Reader(data, size).Read();
}

}  // namespace platform
