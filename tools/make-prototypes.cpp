// Writes the prototype file of the sample resources from its text source.
//
// Regenerate (from the repository root, with a build configured with
// -DKORVANT_TOOLS=ON): cmake --build build/<dir> --target resource-prototypes
// or build/<dir>/tools/make-prototypes resources/worlds/EntityPrototypes.txt
//   resources/worlds/EntityPrototypes.bin

#include "tools/prototypes/PrototypeWriter.h"

int main(int argc, char** argv)
{
    return RunRecordGenerator(argc, argv, BuildPrototypeFile);
}
