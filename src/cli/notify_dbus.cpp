// SPDX-License-Identifier: MIT
// Notifications through libdbus: one method call of org.freedesktop.Notifications each,
// answered before the next, on a private connection to the session bus. The library is
// loaded only when a notification is sent: it brings libsystemd and its compression and
// crypto libraries, which every other command would load and keep for nothing.
#include <dbus/dbus.h>
#include <dlfcn.h>

#include <cstdint>
#include <memory>

#include "cli/notify.h"

namespace brivo::cli {

namespace {

// The calls used, from the library loaded at run time.
struct DBusApi {
  // decltype only reads the type from the header's declaration, so calls are type-checked without
  // linking to the library. A field added here also needs its Take line in LoadDBus, or it stays
  // null.
  decltype(&dbus_error_init) error_init = nullptr;
  decltype(&dbus_error_free) error_free = nullptr;
  decltype(&dbus_bus_get_private) bus_get_private = nullptr;
  decltype(&dbus_connection_set_exit_on_disconnect) set_exit_on_disconnect = nullptr;
  decltype(&dbus_connection_send_with_reply_and_block) send_with_reply_and_block = nullptr;
  decltype(&dbus_connection_close) connection_close = nullptr;
  decltype(&dbus_connection_unref) connection_unref = nullptr;
  decltype(&dbus_message_new_method_call) new_method_call = nullptr;
  decltype(&dbus_message_unref) message_unref = nullptr;
  decltype(&dbus_message_iter_init_append) iter_init_append = nullptr;
  decltype(&dbus_message_iter_append_basic) iter_append_basic = nullptr;
  decltype(&dbus_message_iter_open_container) iter_open_container = nullptr;
  decltype(&dbus_message_iter_close_container) iter_close_container = nullptr;
};

// F is deduced from the field, so the cast always matches the pointer it fills. A missing symbol
// leaves the field null and gives false.
template <typename F>
bool Take(void* library, const char* name, F& into) {
  into = reinterpret_cast<F>(dlsym(library, name));
  return into != nullptr;
}

// The library's calls, or nullptr with why set when it cannot be loaded.
const DBusApi* LoadDBus(std::string& why) {
  // Once loaded, the table is reused by later calls, and the library is never closed because these
  // pointers lead into it. After a failure the flag stays false, so the next call tries again.
  static DBusApi api;
  static bool loaded = false;
  if (loaded) return &api;
  // RTLD_NOW resolves the library's functions here, so a missing one fails the load instead of a
  // later call. RTLD_LOCAL keeps its symbols out of the lookup for other libraries.
  void* library = dlopen("libdbus-1.so.3", RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    const char* error = dlerror();
    why = std::string("cannot load libdbus: ") + (error ? error : "unknown error");
    return nullptr;
  }
  // The chain stops at the first missing symbol; the half-filled table is not handed out, since
  // loaded is then false.
  loaded = Take(library, "dbus_error_init", api.error_init) &&
           Take(library, "dbus_error_free", api.error_free) &&
           Take(library, "dbus_bus_get_private", api.bus_get_private) &&
           Take(library, "dbus_connection_set_exit_on_disconnect", api.set_exit_on_disconnect) &&
           Take(library, "dbus_connection_send_with_reply_and_block", api.send_with_reply_and_block) &&
           Take(library, "dbus_connection_close", api.connection_close) &&
           Take(library, "dbus_connection_unref", api.connection_unref) &&
           Take(library, "dbus_message_new_method_call", api.new_method_call) &&
           Take(library, "dbus_message_unref", api.message_unref) &&
           Take(library, "dbus_message_iter_init_append", api.iter_init_append) &&
           Take(library, "dbus_message_iter_append_basic", api.iter_append_basic) &&
           Take(library, "dbus_message_iter_open_container", api.iter_open_container) &&
           Take(library, "dbus_message_iter_close_container", api.iter_close_container);
  if (!loaded) {
    why = "libdbus lacks a call this program needs";
    return nullptr;
  }
  return &api;
}

// Adds the hint NAME -> string VALUE to an open a{sv}.
bool StringHint(const DBusApi& d, DBusMessageIter& hints, const char* name, const char* value) {
  // The variant sits inside the entry and the entry inside the hints, so they are closed from the
  // inside out. Basic values are passed by address, which for a string means a pointer to the char
  // pointer.
  DBusMessageIter entry, variant;
  return d.iter_open_container(&hints, DBUS_TYPE_DICT_ENTRY, nullptr, &entry) &&
         d.iter_append_basic(&entry, DBUS_TYPE_STRING, &name) &&
         d.iter_open_container(&entry, DBUS_TYPE_VARIANT, "s", &variant) &&
         d.iter_append_basic(&variant, DBUS_TYPE_STRING, &value) &&
         d.iter_close_container(&entry, &variant) && d.iter_close_container(&hints, &entry);
}

}  // namespace

// Connects, builds one Notify call, then blocks until it is answered. Both texts must be valid
// UTF-8, as libdbus requires of every string in a message.
bool SendNotification(const std::string& summary, const std::string& body, std::string& why) {
  const DBusApi* api = LoadDBus(why);
  if (!api) return false;
  const DBusApi& d = *api;
  DBusError error;
  // libdbus needs the error initialised before it is passed to any call.
  d.error_init(&error);
  // A private connection has to be closed before its last reference is dropped; unref alone does
  // not close it.
  auto closeBus = [&d](DBusConnection* c) {
    d.connection_close(c);
    d.connection_unref(c);
  };
  // Declared before the messages, the connection is destroyed after them on every return. A null
  // result never reaches the deleter.
  std::unique_ptr<DBusConnection, decltype(closeBus)> bus(d.bus_get_private(DBUS_BUS_SESSION, &error),
                                                          closeBus);
  if (!bus) {
    // The message is copied into why first, because error_free releases it.
    why = std::string("no session bus: ") + (error.message ? error.message : "unknown error");
    d.error_free(&error);
    return false;
  }
  // A connection from dbus_bus_get_private ends the process by default when the bus goes away;
  // turned off, a lost bus comes back as an error.
  d.set_exit_on_disconnect(bus.get(), false);
  auto unref = [&d](DBusMessage* m) { d.message_unref(m); };
  std::unique_ptr<DBusMessage, decltype(unref)> call(
      d.new_method_call("org.freedesktop.Notifications", "/org/freedesktop/Notifications",
                        "org.freedesktop.Notifications", "Notify"),
      unref);
  if (!call) {
    why = "out of memory";
    return false;
  }
  const char* app = "Brivo";
  const char* icon = "brivo";
  const char* summaryText = summary.c_str();
  const char* bodyText = body.c_str();
  // Zero asks for a new notification instead of replacing an earlier one.
  const std::uint32_t replaces = 0;
  const std::int32_t timeout = -1;  // the server's default
  DBusMessageIter args, actions, hints;
  d.iter_init_append(call.get(), &args);
  // The order and types of the arguments are the signature of Notify, so none can be moved or left
  // out. Appending fails only when memory runs out, hence the single reason below.
  const bool built = d.iter_append_basic(&args, DBUS_TYPE_STRING, &app) &&
                     d.iter_append_basic(&args, DBUS_TYPE_UINT32, &replaces) &&
                     d.iter_append_basic(&args, DBUS_TYPE_STRING, &icon) &&
                     d.iter_append_basic(&args, DBUS_TYPE_STRING, &summaryText) &&
                     d.iter_append_basic(&args, DBUS_TYPE_STRING, &bodyText) &&
                     // No actions: nothing is left running to answer them.
                     d.iter_open_container(&args, DBUS_TYPE_ARRAY, "s", &actions) &&
                     d.iter_close_container(&args, &actions) &&
                     d.iter_open_container(&args, DBUS_TYPE_ARRAY, "{sv}", &hints) &&
                     StringHint(d, hints, "desktop-entry", "brivo") &&
                     d.iter_close_container(&args, &hints) &&
                     d.iter_append_basic(&args, DBUS_TYPE_INT32, &timeout);
  if (!built) {
    why = "out of memory";
    return false;
  }
  // Waits at most 10000 milliseconds. An error reply from the service also gives null with error
  // set, so it takes the same path as a timeout.
  std::unique_ptr<DBusMessage, decltype(unref)> reply(
      d.send_with_reply_and_block(bus.get(), call.get(), 10000, &error), unref);
  if (!reply) {
    why = std::string("the notification service did not answer: ") +
          (error.message ? error.message : "unknown error");
    d.error_free(&error);
    return false;
  }
  // The reply only confirms delivery to the service; the notification's id in it is not read.
  return true;
}

}  // namespace brivo::cli
