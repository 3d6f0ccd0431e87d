#pragma once
// CustAttrib, the custom attribute.

#include "host/ref/cust_attrib.h"
