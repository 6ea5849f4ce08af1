#include "pod/format/turtle_reader.h"

#include <cstddef>
#include <cstdint>

// The reader must never crash or hang on any text a pod can hand it.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const tessary::pod::TripleMap map = tessary::pod::turtleToTripleMap(text);
    for (const auto& subject : map.subjects())
        for (const auto& predicate : subject.predicates)
            if (predicate.values.isEmpty())
                __builtin_trap(); // every predicate the reader reports carries a value
    return 0;
}
