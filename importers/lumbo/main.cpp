// IMP_Lumbo: the shared main block with the second program's profile.
#include "app/MainBlock.h"
#include "importers/lumbo/LumboProfile.h"

int main(int argc, char** argv) {
  return imp::RunMainBlock(argc, argv, imp::lumbo::LumboProfile());
}
