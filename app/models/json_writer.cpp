/*
 * Writes JSON piece by piece into one growing string, either compact or indented. _out is the
 * buffer, larger than the text, and _size counts the bytes that are really written. Every key and
 * value first passes through beforeValue, which uses the stack _hasItems, one entry per open
 * container, and the flag _afterKey to place commas and line breaks. Calls must be properly
 * nested, with one value after each key.
 */
#include "app/models/json_writer.h"

#include "app/models/date_time.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace tessary {

JsonWriter::JsonWriter(Layout layout) : _layout(layout) { }

// Goes on from existing text. _size is only right if _out is initialised before it, which the
// order of their declarations in the class decides.
JsonWriter::JsonWriter(Layout layout, std::string start) : _layout(layout), _out(std::move(start)), _size(_out.size())
{
}

void JsonWriter::reserve(size_t bytes)
{
    if (_out.size() < bytes)
        _out.resize(bytes);
}

void JsonWriter::grow(size_t bytes)
{
    // At least doubling keeps the total copying proportional to the text. With 1000 bytes full and
    // 10 more needed, the size becomes max(2000, 1266) = 2000. Resizing may move the buffer, so
    // earlier pointers into it are no longer valid.
    _out.resize(std::max(_out.size() * 2, _size + bytes + 256));
}

void JsonWriter::append(std::string_view text)
{
    char* w = room(text.size());
    std::memcpy(w, text.data(), text.size());
    _size += text.size();
}

void JsonWriter::newline()
{
    // Two spaces per open container, so the stack must already be up to date when this is called.
    const size_t indent = _hasItems.size() * 2;
    char* w = room(indent + 1);
    *w++ = '\n';
    std::memset(w, ' ', indent);
    commit(w + indent);
}

// Writes whatever must stand between the previous item and the next one.
void JsonWriter::beforeValue()
{
    // The key has already written the comma and the indentation, so its value follows directly.
    if (_afterKey) {
        _afterKey = false;
        return;
    }
    if (_hasItems.empty())
        return;
    if (_hasItems.back())
        put(',');
    _hasItems.back() = true;
    if (_layout == Layout::pretty)
        newline();
}

void JsonWriter::open(char bracket)
{
    // Has to come before the push, so that the comma and the mark go to the enclosing container
    // and not to the new one.
    beforeValue();
    put(bracket);
    _hasItems.push_back(false);
}

// Needs an open container. The level is popped before the line break, so the bracket lines up with
// the line that opened it; an empty container stays on one line as [] or {}.
void JsonWriter::close(char bracket)
{
    const bool hadItems = _hasItems.back();
    _hasItems.pop_back();
    if (hadItems && _layout == Layout::pretty)
        newline();
    put(bracket);
}

void JsonWriter::beginObject()
{
    open('{');
}

void JsonWriter::endObject()
{
    close('}');
}

void JsonWriter::beginArray()
{
    open('[');
}

void JsonWriter::endArray()
{
    close(']');
}

// Enters an array whose bracket is already in the text given to the constructor. With hasItems
// true, the next value starts with a comma.
void JsonWriter::resumeArray(bool hasItems)
{
    _hasItems.push_back(hasItems);
}

// The name is copied without escaping, so it must hold no quotes, backslashes or control
// characters. The four extra bytes are two quotes, the colon and the space.
void JsonWriter::key(std::string_view name)
{
    beforeValue();
    char* w = room(name.size() + 4);
    *w++ = '"';
    std::memcpy(w, name.data(), name.size());
    w += name.size();
    *w++ = '"';
    *w++ = ':';
    if (_layout == Layout::pretty)
        *w++ = ' ';
    commit(w);
    _afterKey = true;
}

// Escapes what JSON requires and converts UTF-16 to UTF-8 in one pass. Room for the worst case is
// taken up front, so w stays valid through the loop.
void JsonWriter::value(QStringView text)
{
    beforeValue();
    static constexpr char kHex[] = "0123456789abcdef";
    const qsizetype n = text.size();
    const char16_t* s = text.utf16();
    // At most six bytes per unit (\u00XX), and the quotes.
    char* w = room(size_t(n) * 6 + 2);
    *w++ = '"';
    for (qsizetype i = 0; i < n; ++i) {
        uint32_t c = s[i];
        if (c < 0x80) {
            if (c >= 0x20 && c != '"' && c != '\\') {
                *w++ = char(c);
                continue;
            }
            *w++ = '\\';
            switch (c) {
            case '"':
                *w++ = '"';
                break;
            case '\\':
                *w++ = '\\';
                break;
            case '\n':
                *w++ = 'n';
                break;
            case '\r':
                *w++ = 'r';
                break;
            case '\t':
                *w++ = 't';
                break;
            case '\b':
                *w++ = 'b';
                break;
            case '\f':
                *w++ = 'f';
                break;
            default:
                *w++ = 'u';
                *w++ = '0';
                *w++ = '0';
                *w++ = kHex[c >> 4];
                *w++ = kHex[c & 15];
            }
            continue;
        }
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
            // Joins two surrogates into one code point: D83D DE00 gives 0x10000 + 0xF400 + 0x200 =
            // 0x1F600. The second unit is then skipped.
            c = 0x10000 + ((c - 0xD800) << 10) + (uint32_t(s[i + 1]) - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD; // a lone surrogate has no UTF-8 form
        }
        // Two bytes up to 0x7FF, three up to 0xFFFF, otherwise four: 0xE9 becomes C3 A9.
        if (c < 0x800) {
            *w++ = char(0xC0 | (c >> 6));
            *w++ = char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            *w++ = char(0xE0 | (c >> 12));
            *w++ = char(0x80 | ((c >> 6) & 0x3F));
            *w++ = char(0x80 | (c & 0x3F));
        } else {
            *w++ = char(0xF0 | (c >> 18));
            *w++ = char(0x80 | ((c >> 12) & 0x3F));
            *w++ = char(0x80 | ((c >> 6) & 0x3F));
            *w++ = char(0x80 | (c & 0x3F));
        }
    }
    *w++ = '"';
    commit(w);
}

// Skips escaping, so the caller must pass only ASCII without quotes, backslashes or control
// characters.
void JsonWriter::plainAscii(std::string_view text)
{
    beforeValue();
    char* w = room(text.size() + 2);
    *w++ = '"';
    std::memcpy(w, text.data(), text.size());
    w += text.size();
    *w++ = '"';
    commit(w);
}

// Needs kMaxNumberLength free bytes at w and returns the end of what it wrote, without a
// terminator.
char* JsonWriter::writeNumber(char* w, double v)
{
    // JSON has no form for infinity or NaN.
    if (!std::isfinite(v)) {
        std::memcpy(w, "null", 4);
        return w + 4;
    }
    if (v == 0) {
        // -0.0 also equals 0, so the sign is looked up apart and kept.
        if (std::signbit(v))
            *w++ = '-';
        std::memcpy(w, "0.0", 3);
        return w + 3;
    }
    // Shortest round-trip digits, laid out as JavaScript numbers are (plain notation for
    // exponents from -7 to 20), with ".0" after a whole number.
    char sci[40];
    const auto r = std::to_chars(sci, sci + sizeof sci, v, std::chars_format::scientific);
    const char* p = sci;
    if (*p == '-') {
        *w++ = '-';
        ++p;
    }
    char digits[24];
    int k = 0;
    // Collects the digits without the point: 1500 arrives as 1.5e+03 and leaves "15", k = 2 and,
    // below, n = 4.
    while (*p != 'e') {
        if (*p != '.')
            digits[k++] = *p;
        ++p;
    }
    ++p;
    const bool negativeExponent = *p == '-';
    ++p; // to_chars always writes the exponent's sign
    int exponent = 0;
    for (; p < r.ptr; ++p)
        exponent = exponent * 10 + (*p - '0');
    if (negativeExponent)
        exponent = -exponent;
    const int n = exponent + 1; // value = 0.digits × 10^n
    // Whole numbers: 1500 is "15", two zeros and ".0".
    if (k <= n && n <= 21) {
        std::memcpy(w, digits, size_t(k));
        w += k;
        std::memset(w, '0', size_t(n - k));
        w += n - k;
        *w++ = '.';
        *w++ = '0';
    } else if (0 < n && n <= 21) {
        std::memcpy(w, digits, size_t(n));
        w += n;
        *w++ = '.';
        std::memcpy(w, digits + n, size_t(k - n));
        w += k - n;
    } else if (-6 < n && n <= 0) {
        *w++ = '0';
        *w++ = '.';
        std::memset(w, '0', size_t(-n));
        w += -n;
        std::memcpy(w, digits, size_t(k));
        w += k;
    } else {
        *w++ = digits[0];
        if (k > 1) {
            *w++ = '.';
            std::memcpy(w, digits + 1, size_t(k - 1));
            w += k - 1;
        }
        *w++ = 'e';
        *w++ = n - 1 < 0 ? '-' : '+';
        // Four bytes are enough, as a double's decimal exponent has at most three digits.
        const auto e = std::to_chars(w, w + 4, std::abs(n - 1));
        w = e.ptr;
    }
    return w;
}

void JsonWriter::appendNumber(std::string& out, double number)
{
    char buf[kMaxNumberLength];
    out.append(buf, size_t(writeNumber(buf, number) - buf));
}

void JsonWriter::value(double number)
{
    beforeValue();
    char* w = room(kMaxNumberLength);
    commit(writeNumber(w, number));
}

void JsonWriter::value(bool truth)
{
    beforeValue();
    append(truth ? "true" : "false");
}

void JsonWriter::value(const DateTime& dateTime)
{
    beforeValue();
    // Covers the 28 bytes that writeTo may need and the two quotes.
    char* w = room(32);
    *w++ = '"';
    w += dateTime.writeTo(w);
    *w++ = '"';
    commit(w);
}

void JsonWriter::null()
{
    beforeValue();
    append("null");
}

} // namespace tessary
