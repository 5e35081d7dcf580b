#pragma once
// The project registry: which window holds which tab, and each window's tab order.
#include "lib/once_cell.hpp"

namespace quillpane::registry {

class ProjectRegistry {
 public:
  ProjectRegistry() = default;
};

// Set once by the setup routine.
extern OnceCell<ProjectRegistry> PROJECT_REGISTRY;

}  // namespace quillpane::registry
