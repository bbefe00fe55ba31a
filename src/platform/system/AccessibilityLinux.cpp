// What a free desktop tells about the player's needs: the reduced-motion setting, GNOME's (and
// its followers') org.gnome.desktop.interface enable-animations, read through GSettings. A system
// without that schema, or without the key in it, has no setting to follow.
#include <gio/gio.h>

#include <string_view>

#include "platform/system/System.h"

namespace quintaro {

std::optional<bool> SystemPrefersReducedMotion() {
  constexpr const char* SCHEMA = "org.gnome.desktop.interface";
  constexpr const char* KEY = "enable-animations";
  // Looked up first: GSettings aborts the program when asked for a schema it does not have.
  GSettingsSchemaSource* source = g_settings_schema_source_get_default();
  if (!source) return std::nullopt;
  GSettingsSchema* schema = g_settings_schema_source_lookup(source, SCHEMA, TRUE);
  if (!schema) return std::nullopt;
  const bool known = g_settings_schema_has_key(schema, KEY);
  std::optional<bool> reduced;
  if (known) {
    GSettings* settings = g_settings_new_full(schema, nullptr, nullptr);
    reduced = !g_settings_get_boolean(settings, KEY);
    g_object_unref(settings);
  }
  g_settings_schema_unref(schema);
  return reduced;
}

// A free desktop has no screen reader channel the game speaks to: the player hears the sounds.
void SystemAnnounce(std::string_view) {}

}  // namespace quintaro
