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
    // Writes on after `start`.
    JsonWriter(Layout layout, std::string start);

    void beginObject();
    void endObject();
    void beginArray();
    void endArray();
    void key(std::string_view name);
    // Carries on inside an array that another writer opened (`hasItems`: and wrote items into), so
    // that a long text can be written in pieces at once; endArray() closes it as usual.
    void resumeArray(bool hasItems);

    void value(QStringView text);
    // Text known to need no escaping (member names, codes of our own).
    void plainAscii(std::string_view text);
    void value(double number);
    void value(bool truth);
    void value(const DateTime& dateTime);
    void null();

    // Room for about `bytes` of output, so that a large document is never moved while it grows.
    void reserve(size_t bytes);
    std::string take()
    {
        _out.resize(_size);
        _size = 0;
        return std::move(_out);
    }

    // The number form on its own (also used where a number is formatted outside a document).
    static void appendNumber(std::string& out, double number);

private:
    // The longest number form: sign, 21 digits and ".0", or "-0.00000" and 17 digits.
    static constexpr size_t kMaxNumberLength = 32;
    static char* writeNumber(char* out, double number);

    // A pointer to `bytes` of writable room at the end; commit() takes what was written.
    char* room(size_t bytes)
    {
        if (_out.size() - _size < bytes)
            grow(bytes);
        return _out.data() + _size;
    }
    void commit(const char* end) { _size = size_t(end - _out.data()); }
    void grow(size_t bytes);
    void append(std::string_view text);
    void put(char c)
    {
        *room(1) = c;
        ++_size;
    }

    void beforeValue();
    void newline();
    void open(char bracket);
    void close(char bracket);

    Layout _layout;
    std::string _out; // written up to _size; the rest is room
    size_t _size = 0;
    std::vector<char> _hasItems; // one per open container
    bool _afterKey = false;
};

} // namespace tessary
