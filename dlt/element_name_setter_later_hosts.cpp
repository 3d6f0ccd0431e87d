#include "frame/module_seams.h"

// The 2017 and 2018 hosts have no older setter to answer.
void AnswerOlderElementNameSetter(IRenderElement& /*element*/, const MCHAR* /*newName*/) {}
