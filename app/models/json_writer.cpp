#include "app/models/json_writer.h"

#include "app/models/date_time.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace tessary {

JsonWriter::JsonWriter(Layout layout) : _layout(layout) {}

void JsonWriter::newline()
{
    _out.push_back('\n');
    _out.append(_hasItems.size() * 2, ' ');
}

void JsonWriter::beforeValue()
{
    if (_afterKey) {
        _afterKey = false;
        return;
    }
    if (_hasItems.empty())
        return;
    if (_hasItems.back())
        _out.push_back(',');
    _hasItems.back() = true;
    if (_layout == Layout::pretty)
        newline();
}

void JsonWriter::open(char bracket)
{
    beforeValue();
    _out.push_back(bracket);
    _hasItems.push_back(false);
}

void JsonWriter::close(char bracket)
{
    const bool hadItems = _hasItems.back();
    _hasItems.pop_back();
    if (hadItems && _layout == Layout::pretty)
        newline();
    _out.push_back(bracket);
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

void JsonWriter::key(std::string_view name)
{
    beforeValue();
    _out.push_back('"');
    _out.append(name);
    _out.append(_layout == Layout::pretty ? "\": " : "\":");
    _afterKey = true;
}

void JsonWriter::value(QStringView text)
{
    beforeValue();
    static constexpr char kHex[] = "0123456789abcdef";
    const qsizetype n = text.size();
    const char16_t* s = text.utf16();
    _out.reserve(_out.size() + size_t(n) * 3 + 2);
    _out.push_back('"');
    for (qsizetype i = 0; i < n; ++i) {
        uint32_t c = s[i];
        if (c < 0x80) {
            switch (c) {
            case '"':
                _out.append("\\\"");
                break;
            case '\\':
                _out.append("\\\\");
                break;
            case '\n':
                _out.append("\\n");
                break;
            case '\r':
                _out.append("\\r");
                break;
            case '\t':
                _out.append("\\t");
                break;
            case '\b':
                _out.append("\\b");
                break;
            case '\f':
                _out.append("\\f");
                break;
            default:
                if (c < 0x20) {
                    _out.append("\\u00");
                    _out.push_back(kHex[c >> 4]);
                    _out.push_back(kHex[c & 15]);
                } else {
                    _out.push_back(char(c));
                }
            }
            continue;
        }
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (uint32_t(s[i + 1]) - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD; // a lone surrogate has no UTF-8 form
        }
        if (c < 0x800) {
            _out.push_back(char(0xC0 | (c >> 6)));
            _out.push_back(char(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            _out.push_back(char(0xE0 | (c >> 12)));
            _out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
            _out.push_back(char(0x80 | (c & 0x3F)));
        } else {
            _out.push_back(char(0xF0 | (c >> 18)));
            _out.push_back(char(0x80 | ((c >> 12) & 0x3F)));
            _out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
            _out.push_back(char(0x80 | (c & 0x3F)));
        }
    }
    _out.push_back('"');
}

void JsonWriter::plainAscii(std::string_view text)
{
    beforeValue();
    _out.push_back('"');
    _out.append(text);
    _out.push_back('"');
}

void JsonWriter::appendNumber(std::string& out, double v)
{
    if (!std::isfinite(v)) {
        out.append("null");
        return;
    }
    if (v == 0) {
        out.append(std::signbit(v) ? "-0.0" : "0.0");
        return;
    }
    // Shortest round-trip digits, laid out as JavaScript numbers are (plain notation for
    // exponents from -7 to 20), with ".0" after a whole number.
    char sci[40];
    const auto r = std::to_chars(sci, sci + sizeof sci - 1, v, std::chars_format::scientific);
    *r.ptr = '\0'; // the exponent is read with atoi below
    const char* p = sci;
    if (*p == '-') {
        out.push_back('-');
        ++p;
    }
    char digits[24];
    int k = 0;
    const char* e = static_cast<const char*>(std::memchr(p, 'e', size_t(r.ptr - p)));
    for (const char* q = p; q < e; ++q)
        if (*q != '.')
            digits[k++] = *q;
    const int exponent = std::atoi(e + 1);
    const int n = exponent + 1; // value = 0.digits × 10^n
    if (k <= n && n <= 21) {
        out.append(digits, size_t(k));
        out.append(size_t(n - k), '0');
        out.append(".0");
    } else if (0 < n && n <= 21) {
        out.append(digits, size_t(n));
        out.push_back('.');
        out.append(digits + n, size_t(k - n));
    } else if (-6 < n && n <= 0) {
        out.append("0.");
        out.append(size_t(-n), '0');
        out.append(digits, size_t(k));
    } else {
        out.push_back(digits[0]);
        if (k > 1) {
            out.push_back('.');
            out.append(digits + 1, size_t(k - 1));
        }
        out.push_back('e');
        out.push_back(n - 1 < 0 ? '-' : '+');
        out.append(std::to_string(std::abs(n - 1)));
    }
}

void JsonWriter::value(double number)
{
    beforeValue();
    appendNumber(_out, number);
}

void JsonWriter::value(bool truth)
{
    beforeValue();
    _out.append(truth ? "true" : "false");
}

void JsonWriter::value(const DateTime& dateTime)
{
    beforeValue();
    char buf[32];
    const int n = dateTime.writeTo(buf);
    _out.push_back('"');
    _out.append(buf, size_t(n));
    _out.push_back('"');
}

void JsonWriter::null()
{
    beforeValue();
    _out.append("null");
}

} // namespace tessary
