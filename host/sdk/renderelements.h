#pragma once
// IRenderElement, render elements.

#include "host/render/render_element.h"
