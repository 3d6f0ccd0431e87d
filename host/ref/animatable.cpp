#include "host/ref/animatable.h"

// Objects the host deletes are heap objects made by a class descriptor or the host.
void Animatable::DeleteThis() {
    delete this;
}
