#include <renderelements.h>

#include "frame/module_seams.h"

// The 2015 and 2016 hosts: the older setter forwards to the newer one.
void AnswerOlderElementNameSetter(IRenderElement& element, const MCHAR* newName) {
    element.SetElementName(newName);
}
