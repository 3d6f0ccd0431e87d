#include "host/render/render_element.h"

IRenderElement::~IRenderElement() = default;
MaxRenderElement::~MaxRenderElement() = default;
BaseRenderElement::~BaseRenderElement() = default;
