#pragma once
// ICustAttribContainer, the custom attributes of an animatable.

#include "host/ref/cust_attrib.h"
