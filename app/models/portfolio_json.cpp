/*
 * Writes accounts and their entries as JSON and reads them back through simdjson's DOM. Writing
 * runs from encodePortfolio() through encodePortfolioPieces() and encodeRange() to the toJson() of
 * each account and entry, with one JsonWriter per piece, so a large portfolio can be written on
 * several threads. Reading tries PortfolioReader::direct() first and turns to the DOM reader here
 * when that returns nothing. The DOM path is the one that words the errors: a FormatError starts
 * at the member that is wrong and gains the entry's index, then the account's, on its way up.
 */
#include "app/models/portfolio_json.h"

#include "app/models/format_error.h"
#include "app/models/json_writer.h"
#include "app/models/portfolio_reader.h"
#include "platform/in_parallel.h"

#include <simdjson.h>

namespace tessary {
namespace {

using simdjson::dom::element;
using simdjson::dom::element_type;

std::string quoted(std::string_view key)
{
    return "\"" + std::string(key) + "\"";
}

QString toQString(std::string_view s)
{
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

bool isNull(const element& v)
{
    return v.type() == element_type::NULL_VALUE;
}

// An absent member and a null one get the same "missing" error, a value of another type gets its
// own. An empty string passes.
QString requiredString(const std::optional<element>& v, std::string_view key)
{
    if (!v || isNull(*v))
        throw FormatError("missing " + quoted(key));
    std::string_view s;
    // get() returns an error code that is zero on success, so a true result means that the value
    // has another type.
    if (v->get_string().get(s))
        throw FormatError(quoted(key) + " must be a string");
    return toQString(s);
}

std::optional<QString> optionalString(const element& v, std::string_view key)
{
    if (isNull(v))
        return std::nullopt;
    std::string_view s;
    if (v.get_string().get(s))
        throw FormatError(quoted(key) + " must be a string");
    return toQString(s);
}

std::optional<double> optionalNumber(const element& v, std::string_view key)
{
    if (isNull(v))
        return std::nullopt;
    double d = 0;
    // get_double() also takes whole numbers, so an amount written as 5 reads like 5.0.
    if (v.get_double().get(d))
        throw FormatError(quoted(key) + " must be a number");
    return d;
}

// Type names are matched on the raw bytes: no text conversion per entry.
template <class Enum, size_t N> std::optional<Enum> byMemberName(std::string_view name, const std::array<Enum, N>& all)
{
    for (Enum t : all)
        if (name == memberName(t))
            return t;
    return std::nullopt;
}

// The view points into the parser's memory and holds only while the parser lives, so callers match
// it at once and keep the enum instead.
std::optional<std::string_view> typeText(const element& v)
{
    if (isNull(v))
        return std::nullopt;
    std::string_view s;
    if (v.get_string().get(s))
        throw FormatError("\"type\" must be a string");
    return s;
}

// Null and unknown names both fall back to a balance update, so an entry of a type this code does
// not know still loads. Only a value that is no string is an error.
AccountEventType eventTypeOf(const element& v)
{
    const auto text = typeText(v);
    if (!text)
        return AccountEventType::balanceUpdate;
    if (*text == "income") // the older name of a deposit
        return AccountEventType::deposit;
    return byMemberName(*text, kAllAccountEventTypes).value_or(AccountEventType::balanceUpdate);
}

AccountType accountTypeOf(const element& v)
{
    const auto text = typeText(v);
    return text ? byMemberName(*text, kAllAccountTypes).value_or(AccountType::other) : AccountType::other;
}

simdjson::dom::object asObject(const element& v, const std::string& what)
{
    simdjson::dom::object object;
    if (v.get_object().get(object))
        throw FormatError(what + " is not an object");
    return object;
}

// An empty optional writes no member at all, not a null. The reader leaves the field of an absent
// member untouched.
void writeOptional(JsonWriter& out, std::string_view key, const std::optional<QString>& v)
{
    if (v) {
        out.key(key);
        out.value(QStringView(*v));
    }
}

void writeOptional(JsonWriter& out, std::string_view key, const std::optional<double>& v)
{
    if (v) {
        out.key(key);
        out.value(*v);
    }
}

// "account at index 1, entry at index 5: …" reads better than a chain of colons.
std::string contextual(const std::string& where, const FormatError& e)
{
    const std::string inner = e.what();
    // rfind with position 0 only tests the beginning. An entry's error becomes "account at index
    // 2, entry at index 5: …", an error of the account itself "account at index 2: …".
    return where + (inner.rfind("entry at index ", 0) == 0 ? ", " : ": ") + inner;
}

simdjson::dom::element parseDocument(simdjson::dom::parser& parser, std::string_view utf8)
{
    element root;
    // The last argument lets simdjson copy the text into a buffer with the padding it needs behind
    // the end, which a string_view does not promise. The root returned points into the parser, so
    // the caller keeps the parser alive while it reads.
    const auto error = parser.parse(utf8.data(), utf8.size(), true).get(root);
    if (error == simdjson::UTF8_ERROR)
        throw FormatError("the text is not UTF-8");
    if (error == simdjson::EMPTY)
        throw FormatError("not JSON: the text is empty");
    if (error)
        throw FormatError(std::string("not JSON: ") + simdjson::error_message(error));
    return root;
}

} // namespace

void AccountEvent::toJson(JsonWriter& out) const
{
    out.beginObject();
    out.key("id");
    out.value(QStringView(_id));
    out.key("date");
    out.value(_date);
    out.key("type");
    out.plainAscii(memberName(_type));
    writeOptional(out, "amount", _amount);
    writeOptional(out, "bonus", _bonus);
    writeOptional(out, "price", _price);
    writeOptional(out, "rate", _rate);
    writeOptional(out, "previous", _previous);
    writeOptional(out, "balance", _balance);
    writeOptional(out, "note", _note);
    out.endObject();
}

// Goes over the members once in whatever order they come and passes over unknown names. When a
// name comes twice the later one counts, for a null too: an "amount" of 5 followed by a null one
// ends up absent.
AccountEvent AccountEvent::fromJson(const element& value)
{
    const auto object = asObject(value, "the entry");
    AccountEvent e;
    std::optional<element> id, date;
    bool typeSeen = false;
    for (auto field : object) {
        const std::string_view key = field.key;
        const element& v = field.value;
        if (key == "id") {
            id = v;
        } else if (key == "date") {
            date = v;
        } else if (key == "type") {
            typeSeen = true;
            e._type = eventTypeOf(v);
        } else if (key == "amount") {
            e._amount = optionalNumber(v, key);
        } else if (key == "bonus") {
            e._bonus = optionalNumber(v, key);
        } else if (key == "price") {
            e._price = optionalNumber(v, key);
        } else if (key == "rate") {
            e._rate = optionalNumber(v, key);
        } else if (key == "previous") {
            e._previous = optionalNumber(v, key);
        } else if (key == "balance") {
            e._balance = optionalNumber(v, key);
        } else if (key == "note") {
            e._note = optionalString(v, key);
        }
    }
    // An entry without a type counts as a balance update, the same as one whose type is null.
    if (!typeSeen)
        e._type = AccountEventType::balanceUpdate;
    // Required members are checked after the loop, when it is known that none of them is still to
    // come. A wrong optional member is therefore reported before a missing id.
    e._id = requiredString(id, "id");
    if (!date || isNull(*date))
        throw FormatError("missing \"date\"");
    std::string_view dateText;
    if (date->get_string().get(dateText))
        throw FormatError("\"date\" must be a string");
    const auto parsed = DateTime::parse(dateText);
    if (!parsed)
        throw FormatError("\"date\" does not parse: \"" + std::string(dateText) + "\"");
    e._date = *parsed;
    return e;
}

void Account::toJson(JsonWriter& out) const
{
    out.beginObject();
    out.key("id");
    out.value(QStringView(_id));
    out.key("name");
    out.value(QStringView(_name));
    writeOptional(out, "institution", _institution);
    out.key("type");
    out.plainAscii(memberName(_type));
    writeOptional(out, "number", _number);
    writeOptional(out, "symbol", _symbol);
    writeOptional(out, "currentPrice", _currentPrice);
    writeOptional(out, "manualPrice", _manualPrice);
    out.key("currency");
    out.value(QStringView(_currency));
    out.key("currentBalance");
    out.value(_currentBalance);
    out.key("currentRate");
    out.value(_currentRate);
    if (_isClosed) {
        out.key("isClosed");
        out.value(true);
    }
    writeOptional(out, "note", _note);
    // The entry list has to stay the last member and be written even when empty: the sliced reader
    // finds the start of the next account by the "]", "}", "," and "{" that follow each other
    // here. A member after the list would hide those places from it.
    out.key("events");
    out.beginArray();
    for (const AccountEvent& e : _events)
        e.toJson(out);
    out.endArray();
    out.endObject();
}

Account Account::fromJson(const element& value)
{
    const auto object = asObject(value, "the account");
    Account a;
    std::optional<element> id, name, events;
    for (auto field : object) {
        const std::string_view key = field.key;
        const element& v = field.value;
        if (key == "id") {
            id = v;
        } else if (key == "name") {
            name = v;
        } else if (key == "institution") {
            a._institution = optionalString(v, key);
        } else if (key == "type") {
            a._type = accountTypeOf(v);
        } else if (key == "number") {
            a._number = optionalString(v, key);
        } else if (key == "symbol") {
            a._symbol = optionalString(v, key);
        } else if (key == "currentPrice") {
            a._currentPrice = optionalNumber(v, key);
        } else if (key == "manualPrice") {
            a._manualPrice = optionalNumber(v, key);
        } else if (key == "currency") {
            // A null currency reads as AUD, and a null balance or rate below as 0, since these
            // fields are not optional in an account.
            a._currency = optionalString(v, key).value_or(QStringLiteral("AUD"));
        } else if (key == "currentBalance") {
            a._currentBalance = optionalNumber(v, key).value_or(0);
        } else if (key == "currentRate") {
            a._currentRate = optionalNumber(v, key).value_or(0);
        } else if (key == "isClosed") {
            // Null is let through and leaves the flag as it was, while any other value that is not
            // a boolean is an error.
            if (!isNull(v) && v.get_bool().get(a._isClosed))
                throw FormatError("\"isClosed\" must be true or false");
        } else if (key == "note") {
            a._note = optionalString(v, key);
        } else if (key == "events") {
            events = v;
        }
    }
    a._id = requiredString(id, "id");
    a._name = requiredString(name, "name");
    // The list is read after id and name, so an account without an id is reported as such before
    // any error in its entries. A null list counts as no entries.
    if (events && !isNull(*events)) {
        simdjson::dom::array list;
        if (events->get_array().get(list))
            throw FormatError("\"events\" must be an array");
        a._events.reserve(qsizetype(list.size()));
        size_t index = 0;
        for (element entry : list) {
            try {
                a._events.append(AccountEvent::fromJson(entry));
            } catch (const FormatError& e) {
                // Adds the position to the entry's own message; decoding the portfolio puts the
                // account's index in front of that.
                throw FormatError(contextual("entry at index " + std::to_string(index), e));
            }
            ++index;
        }
    }
    return a;
}

std::string encodeAccount(const Account& account, PortfolioLayout layout)
{
    JsonWriter out(layout == PortfolioLayout::compact ? JsonWriter::Layout::compact : JsonWriter::Layout::pretty);
    account.toJson(out);
    return out.take();
}

namespace {

// Room for a piece at once (a compact entry takes about 170 bytes): a document of megabytes is
// then never moved while it grows.
size_t estimatedSize(qsizetype entries, qsizetype accounts, PortfolioLayout layout)
{
    // An account counts as two entries. For 100 entries in 2 accounts the compact guess is 100 *
    // 192 + 2 * 2 * 192 + 64 = 20032 bytes. Too low a guess costs a move of the text, nothing
    // else.
    const size_t perEntry = layout == PortfolioLayout::compact ? 192 : 384;
    return size_t(entries) * perEntry + size_t(accounts) * 2 * perEntry + 64;
}

// Accounts [from, to) as the text of the whole portfolio has them there, the array opened before
// `from` and closed after the last account.
std::string encodeRange(
    const QList<Account>& accounts, qsizetype from, qsizetype to, PortfolioLayout layout, std::string start)
{
    qsizetype entries = 0;
    for (qsizetype i = from; i < to; ++i)
        entries += accounts[i].events().size();
    // The length of the opening text is taken here because the next statement moves that text into
    // the writer.
    const size_t estimate = start.size() + estimatedSize(entries, to - from, layout);
    JsonWriter out(layout == PortfolioLayout::compact ? JsonWriter::Layout::compact : JsonWriter::Layout::pretty,
        std::move(start));
    out.reserve(estimate);
    // Only the first range opens the array. A later one always follows at least one written
    // account, since the bounds begin at 0 and rise strictly, hence the fixed true.
    if (from == 0)
        out.beginArray();
    else
        out.resumeArray(true);
    for (qsizetype i = from; i < to; ++i)
        accounts[i].toJson(out);
    // An empty portfolio passes both this test and the one for the opening, so it is written as an
    // empty array.
    if (to == accounts.size())
        out.endArray();
    return out.take();
}

// Below this many entries a portfolio is written in one piece: threads would cost more than they save.
constexpr qsizetype kPiecesFrom = 20000;

} // namespace

std::vector<std::string> encodePortfolioPieces(
    const QList<Account>& accounts, PortfolioLayout layout, std::string start)
{
    // The extra one per account gives weight to accounts without entries, which take up text as
    // well.
    qsizetype entries = 0;
    for (const Account& a : accounts)
        entries += a.events().size() + 1;
    const qsizetype parts
        = entries >= kPiecesFrom ? std::min<qsizetype>(platform::workerThreads(), accounts.size()) : 1;
    if (parts <= 1)
        return {encodeRange(accounts, 0, accounts.size(), layout, std::move(start))};
    // Consecutive runs of accounts with about the same number of entries each.
    std::vector<qsizetype> bounds{0};
    qsizetype sum = 0;
    for (qsizetype i = 0; i < accounts.size() && qsizetype(bounds.size()) < parts; ++i) {
        sum += accounts[i].events().size() + 1;
        // Cuts where the running sum reaches the next equal share, multiplied out to avoid
        // division. With weights 5000, 5000 and 20000 and three parts, the only cut comes after
        // the second account (30000 >= 30000), so two pieces result. The second condition keeps
        // the last piece from being empty.
        if (sum * parts >= entries * qsizetype(bounds.size()) && i + 1 < accounts.size())
            bounds.push_back(i + 1);
    }
    bounds.push_back(accounts.size());
    std::vector<std::string> pieces(bounds.size() - 1);
    platform::inParallel(int(pieces.size()), [&](int i) {
        const size_t at = size_t(i);
        // Each call writes only its own slot and reads the shared accounts, so no lock is needed.
        // The opening text is moved by call 0 alone; the others must not touch it.
        pieces[at]
            = encodeRange(accounts, bounds[at], bounds[at + 1], layout, at == 0 ? std::move(start) : std::string());
    });
    return pieces;
}

std::string encodePortfolio(const QList<Account>& accounts, PortfolioLayout layout, std::string start)
{
    std::vector<std::string> pieces = encodePortfolioPieces(accounts, layout, std::move(start));
    if (pieces.size() == 1)
        return std::move(pieces.front());
    return joinedPieces(pieces);
}

std::string joinedPieces(const std::vector<std::string>& pieces)
{
    // Adds up the lengths first, so that the joined text is allocated once.
    size_t size = 0;
    for (const std::string& piece : pieces)
        size += piece.size();
    std::string text;
    text.reserve(size);
    for (const std::string& piece : pieces)
        text += piece;
    return text;
}

QList<Account> decodePortfolio(std::string_view utf8)
{
    // Nothing comes back both for broken text and for valid text in a form the direct reader
    // leaves alone. The second reading settles which it is, with accounts or an error.
    if (std::optional<QList<Account>> accounts = PortfolioReader::direct(utf8))
        return std::move(*accounts);
    return PortfolioReader::dom(utf8);
}

QList<Account> PortfolioReader::dom(std::string_view utf8)
{
    // Has to outlive the loop: the elements point into its memory. The accounts hold QString
    // copies and stay valid afterwards.
    simdjson::dom::parser parser;
    const element root = parseDocument(parser, utf8);
    simdjson::dom::array list;
    if (root.get_array().get(list))
        throw FormatError("the portfolio is not a JSON array");
    QList<Account> accounts;
    accounts.reserve(qsizetype(list.size()));
    size_t index = 0;
    for (element value : list) {
        try {
            accounts.append(Account::fromJson(value));
        } catch (const FormatError& e) {
            throw FormatError(contextual("account at index " + std::to_string(index), e));
        }
        ++index;
    }
    return accounts;
}

Account decodeAccount(std::string_view utf8)
{
    simdjson::dom::parser parser;
    return Account::fromJson(parseDocument(parser, utf8));
}

} // namespace tessary
