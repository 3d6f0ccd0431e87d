#include "host/ref/single_ref_maker.h"

SingleRefMaker::~SingleRefMaker() {
    DeleteAllRefs();
}
