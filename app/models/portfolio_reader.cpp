/*
 * Reads a portfolio's JSON straight from its bytes into accounts, with no tree in between, and
 * returns nothing when it meets a form it does not handle. PortfolioReader::direct() cuts a text
 * of 1 MiB or more at likely account starts, gives each slice a Reader of its own to run in
 * parallel, and joins the results in order. A Reader is one cursor over the text: its methods take
 * a token or value where the cursor stands and leave it just behind, while their callers skip the
 * white space between. A mismatch at any depth is thrown as GiveUp and caught in direct(), which
 * then reads in one go or returns nothing.
 */
#include "app/models/portfolio_reader.h"

#include "platform/in_parallel.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace tessary {
namespace {

// Thrown inside the direct reader only: the DOM reader takes over.
struct GiveUp { };

// Marked noreturn so that the readers below can end a branch with it and need no value to return
// there.
[[noreturn]] void giveUp()
{
    throw GiveUp{};
}

// Bounds the recursion of skipValue(), so that a deeply nested unknown member cannot use up the
// stack.
constexpr int kMaxSkipDepth = 64;

// A string as it stands in the text, without a copy, so it is valid only as long as the text. The
// two flags let text() choose between a plain widening and full decoding.
struct StringToken {
    const char* begin = nullptr;
    size_t size = 0; // bytes between the quotes
    bool escaped = false;
    bool ascii = true;
    std::string_view raw() const { return {begin, size}; }
};

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Reads four bytes without a bounds check, so the caller makes sure they are there. "00e9" gives
// 14 * 16 + 9 = 233; a character that is no hex digit gives -1.
int hex4(const char* p)
{
    int v = 0;
    for (int i = 0; i < 4; ++i) {
        const int h = hexValue(p[i]);
        if (h < 0)
            return -1;
        v = v * 16 + h;
    }
    return v;
}

// The length of the well-formed UTF-8 sequence at p (lead byte >= 0x80), or 0.
int utf8Length(const unsigned char* p, const unsigned char* end, char32_t& code)
{
    const unsigned char c = p[0];
    int n;
    char32_t min;
    // 0xC0 and 0xC1 could only begin overlong forms, and lead bytes above 0xF4 would pass
    // U+10FFFF, so both fall to the last branch.
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2;
        code = c & 0x1F;
        min = 0x80;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        code = c & 0x0F;
        min = 0x800;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        code = c & 0x07;
        min = 0x10000;
    } else {
        return 0;
    }
    if (end - p < n)
        return 0;
    for (int i = 1; i < n; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (p[i] & 0x3F);
    }
    // The minimum refuses overlong forms: E0 80 AF decodes to 0x2F, below 0x800. E2 82 AC gives
    // 0x20AC and returns 3.
    if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return n;
}

} // namespace

// Makes one pass over a text that it does not own and that must outlive it. After a GiveUp the
// cursor stands wherever reading stopped, so the object is of no further use.
class PortfolioReader::Reader {
public:
    explicit Reader(std::string_view text) : _p(text.data()), _end(text.data() + text.size()) { }

    QList<Account> portfolio()
    {
        skipSpace();
        expect('[');
        QList<Account> accounts;
        skipSpace();
        if (!take(']')) {
            // After a separator an account must follow, so a trailing comma gives up at the "{"
            // that account() expects.
            do {
                skipSpace();
                accounts.append(account());
                skipSpace();
            } while (take(','));
            expect(']');
        }
        skipSpace();
        if (_p != _end)
            giveUp();
        return accounts;
    }

    // One slice of the portfolio's array, cut where an account starts: the first slice opens the
    // array, the last closes it, and every other ends just after a separator. Anything else in
    // the slice's place (a cut that was not between accounts) gives up.
    QList<Account> slice(bool first, bool last)
    {
        // A single slice is the whole text, and going through portfolio() also allows the empty
        // array, which the loop below does not.
        if (first && last)
            return portfolio();
        skipSpace();
        if (first)
            expect('[');
        QList<Account> accounts;
        while (true) {
            skipSpace();
            accounts.append(account());
            skipSpace();
            if (!take(','))
                break;
            // For "[A,B,C]" cut before C, the first slice is "[A,B," and returns here, at its end
            // after a separator. The last slice "C]" leaves the loop at the bracket instead.
            if (!last) {
                skipSpace();
                if (_p == _end)
                    return accounts;
            }
        }
        // No separator followed the account, so the cut was not between two accounts.
        if (!last)
            giveUp();
        expect(']');
        skipSpace();
        if (_p != _end)
            giveUp();
        return accounts;
    }

private:
    bool take(char c)
    {
        if (_p < _end && *_p == c) {
            ++_p;
            return true;
        }
        return false;
    }

    void expect(char c)
    {
        if (!take(c))
            giveUp();
    }

    // The '\0' stands for the end of the text. Callers compare with a character they want, so the
    // end simply fails to match.
    char peek() const { return _p < _end ? *_p : '\0'; }

    void skipSpace()
    {
        while (_p < _end && (*_p == ' ' || *_p == '\n' || *_p == '\r' || *_p == '\t'))
            ++_p;
    }

    // Scans a string from its opening quote, checking what the DOM reader checks: escapes,
    // control characters, UTF-8.
    StringToken string()
    {
        expect('"');
        StringToken t;
        t.begin = _p;
        const char* p = _p;
        while (true) {
            // Reaching the end before the closing quote means an unfinished string, or a slice cut
            // in the middle of one.
            if (p >= _end)
                giveUp();
            const unsigned char c = static_cast<unsigned char>(*p);
            if (c == '"')
                break;
            if (c == '\\') {
                t.escaped = true;
                // Both length checks come before the bytes behind the backslash are looked at,
                // since the text need not have anything after its end.
                if (_end - p < 2)
                    giveUp();
                switch (p[1]) {
                case '"':
                case '\\':
                case '/':
                case 'b':
                case 'f':
                case 'n':
                case 'r':
                case 't':
                    p += 2;
                    break;
                case 'u': {
                    if (_end - p < 6)
                        giveUp();
                    const int code = hex4(p + 2);
                    if (code < 0 || (code >= 0xD800 && code <= 0xDFFF))
                        giveUp(); // surrogate pairs: left to the DOM reader
                    p += 6;
                    break;
                }
                default:
                    giveUp();
                }
            } else if (c < 0x20) {
                giveUp();
            } else if (c < 0x80) {
                ++p;
            } else {
                char32_t code;
                const int n = utf8Length(
                    reinterpret_cast<const unsigned char*>(p), reinterpret_cast<const unsigned char*>(_end), code);
                if (n == 0)
                    giveUp();
                t.ascii = false;
                p += n;
            }
        }
        // The size leaves out both quotes, while the cursor moves past the closing one.
        t.size = size_t(p - t.begin);
        _p = p + 1;
        return t;
    }

    static QString text(const StringToken& t)
    {
        // Plain ASCII is the same in Latin-1, one byte for each UTF-16 unit, so it needs no
        // decoding.
        if (!t.escaped && t.ascii)
            return QString::fromLatin1(t.begin, qsizetype(t.size));
        // At most one UTF-16 unit per byte; the token is known to be well formed.
        QString out(qsizetype(t.size), Qt::Uninitialized);
        char16_t* o = reinterpret_cast<char16_t*>(out.data());
        const char16_t* const start = o;
        const char* p = t.begin;
        const char* const end = t.begin + t.size;
        while (p < end) {
            const unsigned char c = static_cast<unsigned char>(*p);
            if (c == '\\') {
                // Reads ahead without bounds checks, here and for the four hex digits below:
                // string() has already made sure that each escape is complete.
                const char e = p[1];
                p += 2;
                switch (e) {
                case 'b':
                    *o++ = u'\b';
                    break;
                case 'f':
                    *o++ = u'\f';
                    break;
                case 'n':
                    *o++ = u'\n';
                    break;
                case 'r':
                    *o++ = u'\r';
                    break;
                case 't':
                    *o++ = u'\t';
                    break;
                case 'u':
                    *o++ = char16_t(hex4(p));
                    p += 4;
                    break;
                default:
                    *o++ = char16_t(e); // " \ /
                }
            } else if (c < 0x80) {
                *o++ = char16_t(c);
                ++p;
            } else {
                char32_t code = 0;
                p += utf8Length(
                    reinterpret_cast<const unsigned char*>(p), reinterpret_cast<const unsigned char*>(end), code);
                if (code >= 0x10000) {
                    // Splits a code point above U+FFFF into a surrogate pair: U+1F600 leaves
                    // 0xF600, which gives 0xD83D and 0xDE00. Four bytes become two units, so the
                    // room still suffices.
                    code -= 0x10000;
                    *o++ = char16_t(0xD800 + (code >> 10));
                    *o++ = char16_t(0xDC00 + (code & 0x3FF));
                } else {
                    *o++ = char16_t(code);
                }
            }
        }
        out.truncate(qsizetype(o - start));
        return out;
    }

    // A string that is compared, never kept: escapes are left to the DOM reader.
    std::string_view plainString()
    {
        const StringToken t = string();
        if (t.escaped)
            giveUp();
        return t.raw();
    }

    // Does not look at what follows the word. In "nullx" the word is taken, and the caller then
    // fails on the x where it expects a separator or bracket.
    bool takeWord(const char* word, size_t n)
    {
        if (size_t(_end - _p) >= n && std::memcmp(_p, word, n) == 0) {
            _p += n;
            return true;
        }
        return false;
    }

    // Leaves the cursor in place when the value is not null, so callers can go on to read it as
    // something else.
    bool null() { return peek() == 'n' && takeWord("null", 4); }

    // JSON's number grammar, then the nearest double. Forms whose value the DOM reader might
    // hold differently (negative zero, integers too long for 64 bits, results out of the normal
    // range) are left to it.
    double number()
    {
        const char* start = _p;
        const char* p = _p;
        const bool negative = p < _end && *p == '-';
        if (negative)
            ++p;
        const char* digits = p;
        // A leading zero stands alone in JSON. For "012" only the 0 is read, and the caller gives
        // up on the 1 that follows.
        if (p < _end && *p == '0') {
            ++p;
        } else if (p < _end && *p >= '1' && *p <= '9') {
            while (p < _end && *p >= '0' && *p <= '9')
                ++p;
        } else {
            giveUp();
        }
        bool integer = true;
        if (p < _end && *p == '.') {
            integer = false;
            ++p;
            if (p >= _end || *p < '0' || *p > '9')
                giveUp();
            while (p < _end && *p >= '0' && *p <= '9')
                ++p;
        }
        if (p < _end && (*p == 'e' || *p == 'E')) {
            integer = false;
            ++p;
            if (p < _end && (*p == '+' || *p == '-'))
                ++p;
            if (p >= _end || *p < '0' || *p > '9')
                giveUp();
            while (p < _end && *p >= '0' && *p <= '9')
                ++p;
        }
        // Any integer of 18 digits fits into 64 bits; 19 digits may not, as the signed limit is
        // about 9.22e18.
        if (integer && p - digits > 18)
            giveUp();
        double value = 0;
        // Unlike a leading plus, from_chars takes the minus, so the conversion starts at the sign.
        const auto r = std::from_chars(start, p, value);
        if (r.ec != std::errc() || r.ptr != p || !std::isfinite(value))
            giveUp();
        // Two cases in one test: a zero is refused only with a minus ("-0"), and any other value
        // when it is below the smallest normal double, about 2.2e-308. "0" passes, "1e-310" does
        // not.
        if (value == 0 ? negative : std::fabs(value) < std::numeric_limits<double>::min())
            giveUp();
        _p = p;
        return value;
    }

    // Null gives an empty optional; anything else has to be a number.
    std::optional<double> optionalNumber()
    {
        if (null())
            return std::nullopt;
        return number();
    }

    std::optional<QString> optionalText()
    {
        if (null())
            return std::nullopt;
        if (peek() != '"')
            giveUp();
        return text(string());
    }

    // Null gives up here as well, which leaves the wording of the "missing" error to the DOM
    // reader.
    QString requiredText()
    {
        if (peek() != '"')
            giveUp();
        return text(string());
    }

    // Any value, checked as well as read past.
    void skipValue(int depth = 0)
    {
        // Called with 0 for the member's own value and one more for each level inside it.
        if (depth > kMaxSkipDepth)
            giveUp();
        skipSpace();
        switch (peek()) {
        case '"':
            string();
            return;
        case '{':
            ++_p;
            skipSpace();
            if (take('}'))
                return;
            do {
                skipSpace();
                // Names are not compared here, so escapes in them are fine, unlike in members().
                string();
                skipSpace();
                expect(':');
                skipValue(depth + 1);
                skipSpace();
            } while (take(','));
            expect('}');
            return;
        case '[':
            ++_p;
            skipSpace();
            if (take(']'))
                return;
            do {
                skipValue(depth + 1);
                skipSpace();
            } while (take(','));
            expect(']');
            return;
        case 't':
            if (!takeWord("true", 4))
                giveUp();
            return;
        case 'f':
            if (!takeWord("false", 5))
                giveUp();
            return;
        case 'n':
            if (!null())
                giveUp();
            return;
        default:
            // Whatever begins none of the forms above, the end of the text included, fails in
            // number().
            number();
        }
    }

    // The names measured once: a lookup per entry compares lengths first.
    template <class Enum, size_t N>
    static std::optional<Enum> byMemberName(std::string_view name, const std::array<Enum, N>& all)
    {
        // Built once for each enum and list length, from the list of the first call, so all calls
        // for one enum must pass the same list. Initialisation of a static local is thread-safe,
        // which matters because several slices may get here at once.
        static const std::array<std::string_view, N> names = [&all] {
            std::array<std::string_view, N> measured;
            for (size_t i = 0; i < N; ++i)
                measured[i] = memberName(all[i]);
            return measured;
        }();
        for (size_t i = 0; i < N; ++i)
            if (name == names[i])
                return all[i];
        return std::nullopt;
    }

    // Calls `member(key)` for each member, positioned on its value.
    template <class Member> void members(Member&& member)
    {
        expect('{');
        skipSpace();
        if (take('}'))
            return;
        do {
            skipSpace();
            // The name is a view into the text. One with an escape gives up, since it could spell
            // a known name in another way.
            const std::string_view key = plainString();
            skipSpace();
            expect(':');
            skipSpace();
            // The callback has to read exactly one value, skipping it if it does not want it;
            // otherwise the separator or bracket expected next is not there.
            member(key);
            skipSpace();
        } while (take(','));
        expect('}');
    }

    AccountEvent event()
    {
        AccountEvent e;
        bool hasId = false;
        bool hasDate = false;
        // A name that comes again overwrites the field, so the last one counts, as in the DOM
        // reader.
        members([&](std::string_view key) {
            if (key == "id") {
                e._id = requiredText();
                hasId = true;
            } else if (key == "date") {
                // The date is parsed from the text itself, with no QString made for each entry.
                const auto parsed = DateTime::parse(plainString());
                if (!parsed)
                    giveUp();
                e._date = *parsed;
                hasDate = true;
            } else if (key == "type") {
                if (null()) {
                    e._type = AccountEventType::balanceUpdate;
                } else {
                    const std::string_view name = plainString();
                    e._type = name == "income"
                        ? AccountEventType::deposit
                        : byMemberName(name, kAllAccountEventTypes).value_or(AccountEventType::balanceUpdate);
                }
            } else if (key == "amount") {
                e._amount = optionalNumber();
            } else if (key == "bonus") {
                e._bonus = optionalNumber();
            } else if (key == "price") {
                e._price = optionalNumber();
            } else if (key == "rate") {
                e._rate = optionalNumber();
            } else if (key == "previous") {
                e._previous = optionalNumber();
            } else if (key == "balance") {
                e._balance = optionalNumber();
            } else if (key == "note") {
                e._note = optionalText();
            } else {
                // Unknown members are passed over, but their syntax is still checked: broken JSON
                // must not be accepted because it stands in a member nobody reads.
                skipValue();
            }
        });
        // The flags are needed because a fresh entry's empty fields would not tell an absent
        // member from one that was read.
        if (!hasId || !hasDate)
            giveUp();
        return e;
    }

    void events(QList<AccountEvent>& out)
    {
        expect('[');
        skipSpace();
        if (take(']'))
            return;
        // Accounts of one portfolio tend to be alike: the last one's size is a fair first guess.
        out.reserve(_lastEventCount);
        do {
            skipSpace();
            out.append(event());
            skipSpace();
        } while (take(','));
        expect(']');
        // An empty list returns before this, so an account without entries does not wipe out the
        // guess for the next one.
        _lastEventCount = out.size();
    }

    Account account()
    {
        Account a;
        bool hasId = false;
        bool hasName = false;
        bool hasEvents = false;
        members([&](std::string_view key) {
            if (key == "id") {
                a._id = requiredText();
                hasId = true;
            } else if (key == "name") {
                a._name = requiredText();
                hasName = true;
            } else if (key == "institution") {
                a._institution = optionalText();
            } else if (key == "type") {
                // null() goes first because it moves the cursor only when it matches; a type of
                // any other kind than a string gives up in plainString().
                a._type = null() ? AccountType::other
                                 : byMemberName(plainString(), kAllAccountTypes).value_or(AccountType::other);
            } else if (key == "number") {
                a._number = optionalText();
            } else if (key == "symbol") {
                a._symbol = optionalText();
            } else if (key == "currentPrice") {
                a._currentPrice = optionalNumber();
            } else if (key == "manualPrice") {
                a._manualPrice = optionalNumber();
            } else if (key == "currency") {
                a._currency = optionalText().value_or(QStringLiteral("AUD"));
            } else if (key == "currentBalance") {
                a._currentBalance = optionalNumber().value_or(0);
            } else if (key == "currentRate") {
                a._currentRate = optionalNumber().value_or(0);
            } else if (key == "isClosed") {
                // A null moves on without touching the flag, and any other value gives up.
                if (takeWord("true", 4))
                    a._isClosed = true;
                else if (takeWord("false", 5))
                    a._isClosed = false;
                else if (!null())
                    giveUp();
            } else if (key == "note") {
                a._note = optionalText();
            } else if (key == "events") {
                // events() appends to the account's list, so a second list would pile up on the
                // first instead of replacing it.
                if (hasEvents)
                    giveUp(); // the last one counts: the DOM reader sorts that out
                hasEvents = true;
                if (!null())
                    events(a._events);
            } else {
                skipValue();
            }
        });
        if (!hasId || !hasName)
            giveUp();
        return a;
    }

    // The next byte to read; it never passes _end.
    const char* _p;
    const char* const _end;
    // Belongs to one Reader, so each slice starts with no guess and learns from its own accounts.
    qsizetype _lastEventCount = 0;
};

namespace {

bool isJsonSpace(char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

// Where an account may start at or after `from`: just past the end of an entry list, the account
// around it and a separator ("]", "}", ",", white space between), as the writer lays out both
// forms. Only a guess; the reader of each slice checks it.
const char* accountStartFrom(const char* from, const char* end)
{
    for (const char* p = from; p < end; ++p) {
        // Jumps from bracket to bracket, since most bytes of a portfolio are none. After a failed
        // match the loop goes on behind this bracket.
        p = static_cast<const char*>(std::memchr(p, ']', size_t(end - p)));
        if (!p)
            return nullptr;
        const char* q = p + 1;
        const auto skip = [&q, end] {
            while (q < end && isJsonSpace(*q))
                ++q;
        };
        skip();
        if (q == end || *q != '}')
            continue;
        ++q;
        skip();
        if (q == end || *q != ',')
            continue;
        ++q;
        skip();
        // In "…}]}, {" the bracket, brace and comma match and the second "{" is returned. A note
        // that contains the same characters matches too; the slice before it then ends inside a
        // string and gives up.
        if (q < end && *q == '{')
            return q;
    }
    return nullptr;
}

// Below this a portfolio is read in one go: threads would cost more than they save.
constexpr size_t kSlicedFrom = 1 << 20;

} // namespace

std::optional<QList<Account>> PortfolioReader::direct(std::string_view utf8)
{
    // A large portfolio is read in slices at once. Each slice is read as the whole text would be
    // read there, and a slice reads only if the one before ended exactly where it begins, between
    // two accounts: so the accounts are the same as from one reading, or a slice gives up and the
    // text is read in one go.
    const int parts = utf8.size() >= kSlicedFrom ? platform::workerThreads() : 1;
    // Holds the slice borders in rising order, the text's beginning first.
    std::vector<const char*> cuts{utf8.data()};
    const char* const end = utf8.data() + utf8.size();
    for (int i = 1; i < parts; ++i) {
        // Looks for a border at or after each equal share: 4,000,000 bytes in 4 parts are searched
        // from 1,000,000, 2,000,000 and 3,000,000.
        const char* cut = accountStartFrom(utf8.data() + utf8.size() / size_t(parts) * size_t(i), end);
        // One long account can span several shares, whose searches then find the same start. Only
        // a later one is kept, so no slice is empty.
        if (cut && cut > cuts.back())
            cuts.push_back(cut);
    }
    cuts.push_back(end);
    // Two borders are just the beginning and the end, one slice, which the plain reading below
    // handles.
    if (cuts.size() > 2) {
        std::vector<QList<Account>> slices(cuts.size() - 1);
        try {
            // Each call fills its own slot, so no lock is needed. The catch below relies on a
            // GiveUp thrown in a call being passed on to this thread.
            platform::inParallel(int(slices.size()), [&](int i) {
                const size_t at = size_t(i);
                Reader reader(std::string_view(cuts[at], size_t(cuts[at + 1] - cuts[at])));
                slices[at] = reader.slice(at == 0, at + 1 == slices.size());
            });
            QList<Account> accounts;
            qsizetype count = 0;
            for (const QList<Account>& s : slices)
                count += s.size();
            accounts.reserve(count);
            // Taking the slices in order keeps the accounts in the order of the text, however the
            // calls were timed.
            for (QList<Account>& s : slices)
                for (Account& a : s)
                    accounts.append(std::move(a));
            return accounts;
        } catch (const GiveUp&) {
        }
    }
    // Reached by small texts, by large ones without a usable cut, and after a slice gave up. The
    // accounts of the other slices are dropped then, and the text is read from its beginning.
    try {
        return Reader(utf8).portfolio();
    } catch (const GiveUp&) {
        return std::nullopt;
    }
}

} // namespace tessary
