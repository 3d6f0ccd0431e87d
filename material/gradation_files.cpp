#include "material/gradation_files.h"

// No gradation files are read yet, so there is never a "Default" gradation.
bool LoadDefaultGradation(Lnt4Mtl* /*mtl*/) {
    return false;
}
