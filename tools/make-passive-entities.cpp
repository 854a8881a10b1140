// Writes a world's passive-entities file of the sample resources from its
// text source.
//
// Regenerate (from the repository root, with a build configured with
// -DKORVANT_TOOLS=ON): cmake --build build/<dir> --target resource-passive-entities
// or build/<dir>/tools/make-passive-entities resources/worlds/Sample/PassiveEntities.txt
//   resources/worlds/Sample/PassiveEntities.bin

#include "tools/passive/PassiveWriter.h"

int main(int argc, char** argv)
{
    return RunRecordGenerator(argc, argv, BuildPassiveFile);
}
