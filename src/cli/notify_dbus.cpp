// Notifications through libdbus: one method call of org.freedesktop.Notifications each,
// answered before the next, on a private connection to the session bus.
#include <dbus/dbus.h>

#include <cstdint>
#include <memory>

#include "cli/notify.h"

namespace brivo::cli {

namespace {

struct ConnectionCloser {
  void operator()(DBusConnection* c) const {
    dbus_connection_close(c);
    dbus_connection_unref(c);
  }
};
struct MessageUnref {
  void operator()(DBusMessage* m) const { dbus_message_unref(m); }
};

// Adds the hint NAME -> string VALUE to an open a{sv}.
bool StringHint(DBusMessageIter& hints, const char* name, const char* value) {
  DBusMessageIter entry, variant;
  return dbus_message_iter_open_container(&hints, DBUS_TYPE_DICT_ENTRY, nullptr, &entry) &&
         dbus_message_iter_append_basic(&entry, DBUS_TYPE_STRING, &name) &&
         dbus_message_iter_open_container(&entry, DBUS_TYPE_VARIANT, "s", &variant) &&
         dbus_message_iter_append_basic(&variant, DBUS_TYPE_STRING, &value) &&
         dbus_message_iter_close_container(&entry, &variant) &&
         dbus_message_iter_close_container(&hints, &entry);
}

}  // namespace

bool SendNotification(const std::string& summary, const std::string& body, std::string& why) {
  DBusError error;
  dbus_error_init(&error);
  std::unique_ptr<DBusConnection, ConnectionCloser> bus(dbus_bus_get_private(DBUS_BUS_SESSION, &error));
  if (!bus) {
    why = std::string("no session bus: ") + (error.message ? error.message : "unknown error");
    dbus_error_free(&error);
    return false;
  }
  dbus_connection_set_exit_on_disconnect(bus.get(), false);
  std::unique_ptr<DBusMessage, MessageUnref> call(
      dbus_message_new_method_call("org.freedesktop.Notifications", "/org/freedesktop/Notifications",
                                   "org.freedesktop.Notifications", "Notify"));
  if (!call) {
    why = "out of memory";
    return false;
  }
  const char* app = "Brivo";
  const char* icon = "brivo";
  const char* summaryText = summary.c_str();
  const char* bodyText = body.c_str();
  const std::uint32_t replaces = 0;
  const std::int32_t timeout = -1;  // the server's default
  DBusMessageIter args, actions, hints;
  dbus_message_iter_init_append(call.get(), &args);
  const bool built = dbus_message_iter_append_basic(&args, DBUS_TYPE_STRING, &app) &&
                     dbus_message_iter_append_basic(&args, DBUS_TYPE_UINT32, &replaces) &&
                     dbus_message_iter_append_basic(&args, DBUS_TYPE_STRING, &icon) &&
                     dbus_message_iter_append_basic(&args, DBUS_TYPE_STRING, &summaryText) &&
                     dbus_message_iter_append_basic(&args, DBUS_TYPE_STRING, &bodyText) &&
                     // No actions: nothing is left running to answer them.
                     dbus_message_iter_open_container(&args, DBUS_TYPE_ARRAY, "s", &actions) &&
                     dbus_message_iter_close_container(&args, &actions) &&
                     dbus_message_iter_open_container(&args, DBUS_TYPE_ARRAY, "{sv}", &hints) &&
                     StringHint(hints, "desktop-entry", "brivo") &&
                     dbus_message_iter_close_container(&args, &hints) &&
                     dbus_message_iter_append_basic(&args, DBUS_TYPE_INT32, &timeout);
  if (!built) {
    why = "out of memory";
    return false;
  }
  std::unique_ptr<DBusMessage, MessageUnref> reply(
      dbus_connection_send_with_reply_and_block(bus.get(), call.get(), 10000, &error));
  if (!reply) {
    why = std::string("the notification service did not answer: ") +
          (error.message ? error.message : "unknown error");
    dbus_error_free(&error);
    return false;
  }
  return true;
}

}  // namespace brivo::cli
