/*
 * Checks an XML text in two passes over one position, at_. The first pass decodes the whole text
 * and refuses bad UTF-8 and disallowed characters; the second starts again at byte 0 and descends
 * from the document to elements, tags, attributes and references. A method that succeeds leaves
 * at_ just past what it recognised. One that fails records a reason and returns false, which its
 * callers pass up unchanged until run() adds the byte offset.
 */
#include "xml_check.h"

#include <cstdint>
#include <set>
#include <vector>

namespace {

// Serves raw characters and character references alike, so "&#0;" is refused just as a zero byte
// is.
bool is_xml_char(uint32_t c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

// Decodes the UTF-8 character at text[i]; 0 bytes when it is not well-formed.
size_t decode(const std::string& text, size_t i, uint32_t& c) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    size_t length = 0;
    if (lead < 0x80) {
        c = lead;
        return 1;
    }
    if (lead >= 0xC2 && lead <= 0xDF) length = 2, c = lead & 0x1F;
    else if (lead >= 0xE0 && lead <= 0xEF) length = 3, c = lead & 0x0F;
    else if (lead >= 0xF0 && lead <= 0xF4) length = 4, c = lead & 0x07;
    else return 0;
    // Must precede the loop, which reads the following bytes without a bounds check of its own.
    if (i + length > text.size()) return 0;
    for (size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
        c = (c << 6) | (byte(i + k) & 0x3F);
    }
    const uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    // The least code for each length rules out overlong forms: E0 80 80 gives 0, below 0x800.
    if (c < least[length] || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) return 0;
    return length;
}

bool name_start(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':'; }
bool name_char(char c) { return name_start(c) || (c >= '0' && c <= '9') || c == '-' || c == '.'; }
bool space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Holds a reference to the text, so the string must outlive the checker.
class Checker {
public:
    explicit Checker(const std::string& text) : text_(text) {}

    bool run(std::string& why) {
        // The order matters: once all bytes are known to be UTF-8, document() can go byte by byte,
        // because no byte of a multi-byte character equals an ASCII markup character.
        const bool ok = characters() && document();
        if (!ok) why = reason_ + " at byte " + std::to_string(at_);
        return ok;
    }

private:
    const std::string& text_;
    size_t at_ = 0;
    std::string reason_;

    bool fail(const char* reason) {
        reason_ = reason;
        return false;
    }
    bool ends() const { return at_ >= text_.size(); }
    // compare() cuts the range at the end of the text, so a remainder shorter than the piece does
    // not match. It would throw for a position beyond the end, so at_ must never pass
    // text_.size().
    bool next_is(const char* piece) const { return text_.compare(at_, std::char_traits<char>::length(piece), piece) == 0; }
    void skip_space() {
        while (!ends() && space(text_[at_])) ++at_;
    }

    bool characters() {
        for (at_ = 0; at_ < text_.size();) {
            uint32_t c = 0;
            const size_t length = decode(text_, at_, c);
            if (length == 0) return fail("bytes that are not UTF-8");
            if (!is_xml_char(c)) return fail("a character XML does not allow");
            at_ += length;
        }
        at_ = 0;
        return true;
    }

    bool name(std::string& out) {
        if (ends() || !name_start(text_[at_])) return fail("a name expected");
        const size_t begin = at_;
        while (!ends() && name_char(text_[at_])) ++at_;
        out.assign(text_, begin, at_ - begin);
        return true;
    }

    bool reference() {  // at '&'
        ++at_;
        const size_t semicolon = text_.find(';', at_);
        if (semicolon == std::string::npos) return fail("a reference without ';'");
        const std::string body = text_.substr(at_, semicolon - at_);
        // Moved before the body is judged, so a failure from here on reports the byte after the
        // semicolon.
        at_ = semicolon + 1;
        if (body == "lt" || body == "gt" || body == "amp" || body == "quot" || body == "apos") return true;
        if (body.size() < 2 || body[0] != '#') return fail("an entity that is not defined");
        // Only a lowercase x selects hexadecimal; in "&#X4F;" the X is taken as a digit and
        // refused.
        const bool hex = body[1] == 'x';
        const std::string digits = body.substr(hex ? 2 : 1);
        // Eight digits at most, leading zeros included, keep the value within 32 bits: the largest
        // is FFFFFFFF.
        if (digits.empty() || digits.size() > 8) return fail("a bad character reference");
        uint32_t value = 0;
        for (const char d : digits) {
            const bool decimal = d >= '0' && d <= '9';
            const bool letter = hex && ((d >= 'a' && d <= 'f') || (d >= 'A' && d <= 'F'));
            if (!decimal && !letter) return fail("a bad character reference");
            // Setting bit 0x20 turns a capital into its small letter, so F counts 15 and "&#x4F;"
            // gives 4 * 16 + 15 = 79.
            value = value * (hex ? 16 : 10) + static_cast<uint32_t>(decimal ? d - '0' : (d | 0x20) - 'a' + 10);
        }
        return is_xml_char(value) ? true : fail("a reference to a character XML does not allow");
    }

    bool attribute_value() {
        if (ends() || (text_[at_] != '"' && text_[at_] != '\'')) return fail("a quoted attribute value expected");
        // Only the same quote ends the value; the other kind may stand inside it.
        const char quote = text_[at_++];
        while (!ends() && text_[at_] != quote) {
            if (text_[at_] == '<') return fail("'<' in an attribute value");
            if (text_[at_] == '&') {
                if (!reference()) return false;
            } else {
                ++at_;
            }
        }
        if (ends()) return fail("an attribute value that does not end");
        ++at_;
        return true;
    }

    bool comment() {  // at "<!--"
        // The search starts after the opening four bytes, so their dashes cannot also close the
        // comment. The first "--" found must belong to "-->", which refuses "<!--a--->" as well.
        const size_t end = text_.find("--", at_ + 4);
        if (end == std::string::npos || text_.compare(end, 3, "-->") != 0) return fail("'--' inside a comment");
        at_ = end + 3;
        return true;
    }

    // A start tag; `empty` tells whether it closed itself.
    bool start_tag(std::string& tag, bool& empty) {  // at '<'
        ++at_;
        if (!name(tag)) return false;
        std::set<std::string> seen;
        while (true) {
            const size_t before = at_;
            skip_space();
            if (ends()) return fail("a start tag that does not end");
            if (next_is("/>")) {
                at_ += 2;
                empty = true;
                return true;
            }
            if (text_[at_] == '>') {
                ++at_;
                empty = false;
                return true;
            }
            // White space is needed only before an attribute, since both tag endings were handled
            // above: "<a>" passes, while the second attribute in <a b="1"c="2"> fails here.
            if (at_ == before) return fail("no space before an attribute");
            std::string attribute;
            if (!name(attribute)) return false;
            if (!seen.insert(attribute).second) return fail("an attribute given twice");
            skip_space();
            if (ends() || text_[at_] != '=') return fail("'=' expected");
            ++at_;
            skip_space();
            if (!attribute_value()) return false;
        }
    }

    bool element() {  // at '<' of the root
        // Names of the elements still open, innermost last. The loop stops when the stack empties,
        // so a root that closes itself ends after one pass and whatever follows is left to
        // document().
        std::vector<std::string> open;
        do {
            // The longer openings are tested before the plain '<', which would otherwise take them
            // for start tags.
            if (next_is("</")) {
                at_ += 2;
                std::string tag;
                if (!name(tag)) return false;
                // The stack is empty here when the root position holds an end tag, so that is
                // tested before back() is used.
                if (open.empty() || tag != open.back()) return fail("an end tag that matches no start tag");
                open.pop_back();
                skip_space();
                if (ends() || text_[at_] != '>') return fail("'>' expected");
                ++at_;
            } else if (next_is("<!--")) {
                if (!comment()) return false;
            } else if (next_is("<!") || next_is("<?")) {
                return fail("markup the plot does not write");
            } else if (!ends() && text_[at_] == '<') {
                std::string tag;
                bool empty = false;
                if (!start_tag(tag, empty)) return false;
                if (!empty) open.push_back(tag);
            } else if (!ends() && text_[at_] == '&') {
                if (!reference()) return false;
            } else if (next_is("]]>")) {
                return fail("']]>' in character data");
            } else if (!ends()) {
                ++at_;
            }
        } while (!open.empty() && !ends());
        return open.empty() ? true : fail("elements left open at the end");
    }

    bool document() {
        // A declaration counts only at the very first byte; after leading white space it is
        // refused below as a missing root.
        if (next_is("<?xml")) {
            const size_t end = text_.find("?>", at_);
            if (end == std::string::npos) return fail("a declaration that does not end");
            at_ = end + 2;
        }
        skip_space();
        // Comments before the root are refused too, as they begin with "<!".
        if (ends() || text_[at_] != '<' || next_is("<!") || next_is("<?")) return fail("no root element");
        if (!element()) return false;
        skip_space();
        return ends() ? true : fail("text after the root element");
    }
};

}  // namespace

bool xml_well_formed(const std::string& text, std::string& why) { return Checker(text).run(why); }
