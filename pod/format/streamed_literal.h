#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

namespace tessary::pod {

// Decodes the long Base64 literal of an encrypted document while the document is still arriving,
// so that little is left to do once the last byte is in. It only guesses where the literal is
// (the first quoted run of Base64 that is long); whoever reads the finished document says which
// literal it holds, and gets the decoding only if that is the run seen here.
class StreamedBase64Literal {
public:
    // Shown the whole document received so far and the size to expect, already bounded by whoever
    // receives it (-1: unknown); an empty view starts over.
    void see(QByteArrayView received, qsizetype expected);

    // The decoding of `literal`, a view into the finished document `whole`, when it is the run
    // seen (its end may not have been decoded yet); nothing when it is not, or is not canonical
    // padded Base64. The decoding is handed over: call once.
    std::optional<QByteArray> take(QByteArrayView whole, QByteArrayView literal);

private:
    void startOver();

    qsizetype _scanned = 0; // where the next opening quote is looked for
    qsizetype _runStart = -1; // the run's first character, -1 while none is open
    qsizetype _runChars = 0; // characters decoded so far, whole groups of four
    bool _runEnded = false; // the long run has ended: the rest of the document is not looked at
    QByteArray _decoded;
};

} // namespace tessary::pod
