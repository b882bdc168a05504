// A libFuzzer target of one kind (ORVAN_FUZZ_KIND), built with -DORVAN_FUZZ=ON.

#include "FuzzTarget.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    orvan::fuzz::initialize(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    orvan::fuzz::run(QStringLiteral(ORVAN_FUZZ_KIND),
                     QByteArray(reinterpret_cast<const char*>(data), int(size)));
    return 0;
}
