#include "host/plugin/plugin_seam.h"

#include "host/base/large_pages.h"
#include "host/pb2/param_map2.h"

namespace Lnt4HostSeam {
IRendParams* RenderEffectsParams() {
    return host::RenderEffectsParams();
}

void AdviseLargePages(void* p, std::size_t bytes) {
    host::AdviseLargePages(p, bytes);
}

}  // namespace Lnt4HostSeam
