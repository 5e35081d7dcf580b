#include "lib/registry.hpp"

namespace quillpane::registry {

OnceCell<ProjectRegistry> PROJECT_REGISTRY;

}  // namespace quillpane::registry
