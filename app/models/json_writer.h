#pragma once

#include <QStringView>

#include <string>
#include <string_view>
#include <vector>

namespace tessary {

class DateTime;

// A streaming JSON writer for the portfolio form: compact, or pretty with two spaces per level,
// one member or element per line and a space after each colon (empty containers stay "[]"/"{}").
// Numbers are written in the shortest form that reads back the same, whole numbers with ".0".
class JsonWriter {
public:
    enum class Layout { compact, pretty };
    explicit JsonWriter(Layout layout = Layout::compact);

    void beginObject();
    void endObject();
    void beginArray();
    void endArray();
    void key(std::string_view name);

    void value(QStringView text);
    // Text known to need no escaping (member names, codes of our own).
    void plainAscii(std::string_view text);
    void value(double number);
    void value(bool truth);
    void value(const DateTime& dateTime);
    void null();

    std::string& buffer() { return _out; }
    std::string take() { return std::move(_out); }

    // The number form on its own (also used where a number is formatted outside a document).
    static void appendNumber(std::string& out, double number);

private:
    void beforeValue();
    void newline();
    void open(char bracket);
    void close(char bracket);

    Layout _layout;
    std::string _out;
    std::vector<bool> _hasItems; // one per open container
    bool _afterKey = false;
};

} // namespace tessary
