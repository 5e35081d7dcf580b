#pragma once
// Owning pointers for GLib objects: the reference is dropped with the pointer.
#include <memory>

#include <glib-object.h>

namespace quillpane::shell::gtk {

struct GObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};
template <typename T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

struct MainLoopUnref {
  void operator()(GMainLoop* loop) const { g_main_loop_unref(loop); }
};
using MainLoopPtr = std::unique_ptr<GMainLoop, MainLoopUnref>;

struct VariantUnref {
  void operator()(GVariant* variant) const { g_variant_unref(variant); }
};
// Holds a sunk reference: a floating variant is owned from here on.
using VariantPtr = std::unique_ptr<GVariant, VariantUnref>;
inline VariantPtr sink_variant(GVariant* variant) { return VariantPtr(g_variant_ref_sink(variant)); }

}  // namespace quillpane::shell::gtk
