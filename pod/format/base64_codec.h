#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

namespace tessary::pod {

// Standard Base64 with padding, for the megabyte-sized ciphertexts of encrypted documents: written
// straight into the caller's buffer, read in one pass that also checks every character.
qsizetype base64EncodedSize(qsizetype bytes);
// Writes base64EncodedSize(data.size()) characters at `out`.
void base64EncodeInto(QByteArrayView data, char* out);

// Nothing unless the text is canonical padded Base64 (length a multiple of four, at most two "="
// and only at the end); then exactly what QByteArray::fromBase64 would give.
std::optional<QByteArray> base64DecodeStrict(QByteArrayView text);

// Decodes groups of four alphabet characters (no "=") from the start of `text` up to the first
// group holding anything else; writes three bytes per group at `out` and returns the characters
// decoded. `text` is read in whole groups only.
qsizetype base64DecodeGroups(QByteArrayView text, char* out);

} // namespace tessary::pod
