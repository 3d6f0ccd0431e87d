#include "line/map_validity.h"

#include <imtl.h>

#include "frame/map_files.h"

void UpdateMapValidity(Interval& validity, TimeValue t, Interval& valid,
                       std::initializer_list<ReferenceTarget*> subMaps) {
    if (!validity.InInterval(t)) {
        validity = FOREVER;
        for (ReferenceTarget* target : subMaps) {
            auto* map = dynamic_cast<Texmap*>(target);
            if (!map) continue;
            map->Update(t, validity);
            LoadMapFilesRecursive(map, t);
        }
    }
    valid &= validity;
}

Interval ValidityByUpdate(Texmap& map, TimeValue t) {
    Interval valid = FOREVER;
    map.Update(t, valid);
    return valid;
}
