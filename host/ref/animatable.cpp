#include "host/ref/animatable.h"

#include "host/ref/cust_attrib.h"

// Objects the host deletes are heap objects made by a class descriptor or the host.
void Animatable::DeleteThis() {
    delete this;
}

Animatable::~Animatable() {
    DeleteCustAttribContainer();
}

void Animatable::AllocCustAttribContainer() {
    if (!custAttribs) custAttribs = new ICustAttribContainer(this);  // deleted with this object
}

void Animatable::DeleteCustAttribContainer() {
    ICustAttribContainer* c = custAttribs;
    custAttribs = nullptr;
    if (c) c->DeleteThis();
}
