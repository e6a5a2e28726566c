#include "platform/SecretServiceCredentialStore.h"

#include "stdx/AppDirectories.h"

#include <cstdlib>
#include <libsecret/secret.h>
#include <sys/stat.h>

namespace quarvel::platform {

namespace {

constexpr char const* secrets_bus_name = "org.freedesktop.secrets";
constexpr int bus_timeout_ms = 2000;

SecretSchema const* schema()
{
    static SecretSchema const value = {
        "com.Quarvel-Zivoz.quarvel.Secret",
        SECRET_SCHEMA_NONE,
        {
            { "name", SECRET_SCHEMA_ATTRIBUTE_STRING },
            { nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING },
        },
        0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    };
    return &value;
}

stdx::Report report_from(GError* error, char const* operation)
{
    std::string message = std::string("credential store: could not ") + operation;
    if (error) {
        message += ": ";
        message += error->message;
        g_error_free(error);
    }
    return stdx::Report(std::move(message));
}

// GIO would otherwise try to launch a bus of its own when none is configured.
bool session_bus_configured()
{
    if (char const* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address && *address)
        return true;
    char const* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || !*runtime)
        return false;
    std::string socket = std::string(runtime) + "/bus";
    struct stat info;
    return ::stat(socket.c_str(), &info) == 0 && S_ISSOCK(info.st_mode);
}

bool bus_call_says_true(GDBusConnection* bus, char const* method)
{
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
        method, g_variant_new("(s)", secrets_bus_name), G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, bus_timeout_ms, nullptr, &error);
    if (!reply) {
        if (error)
            g_error_free(error);
        return false;
    }
    gboolean value = FALSE;
    g_variant_get(reply, "(b)", &value);
    g_variant_unref(reply);
    return value;
}

bool name_is_activatable(GDBusConnection* bus)
{
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
        "ListActivatableNames", nullptr, G_VARIANT_TYPE("(as)"), G_DBUS_CALL_FLAGS_NONE, bus_timeout_ms, nullptr, &error);
    if (!reply) {
        if (error)
            g_error_free(error);
        return false;
    }
    GVariantIter* names = nullptr;
    g_variant_get(reply, "(as)", &names);
    bool found = false;
    gchar const* name = nullptr;
    while (!found && g_variant_iter_next(names, "&s", &name))
        found = g_strcmp0(name, secrets_bus_name) == 0;
    g_variant_iter_free(names);
    g_variant_unref(reply);
    return found;
}

}

bool SecretServiceCredentialStore::is_available()
{
    if (!session_bus_configured())
        return false;
    GError* error = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (!bus) {
        if (error)
            g_error_free(error);
        return false;
    }
    bool available = bus_call_says_true(bus, "NameHasOwner") || name_is_activatable(bus);
    g_object_unref(bus);
    return available;
}

stdx::ErrorOr<void> SecretServiceCredentialStore::store(std::string_view name, std::string_view secret)
{
    std::string key(name);
    std::string value(secret);
    std::string label = std::string(stdx::app_identifier) + " " + key;
    GError* error = nullptr;
    if (!secret_password_store_sync(schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), value.c_str(), nullptr, &error, "name", key.c_str(), nullptr))
        return report_from(error, "store a secret");
    return {};
}

stdx::ErrorOr<std::optional<std::string>> SecretServiceCredentialStore::load(std::string_view name)
{
    std::string key(name);
    GError* error = nullptr;
    gchar* value = secret_password_lookup_sync(schema(), nullptr, &error, "name", key.c_str(), nullptr);
    if (error)
        return report_from(error, "load a secret");
    if (!value)
        return std::optional<std::string>();
    std::optional<std::string> result(value);
    secret_password_free(value);
    return result;
}

stdx::ErrorOr<void> SecretServiceCredentialStore::remove(std::string_view name)
{
    std::string key(name);
    GError* error = nullptr;
    secret_password_clear_sync(schema(), nullptr, &error, "name", key.c_str(), nullptr);
    if (error)
        return report_from(error, "remove a secret");
    return {};
}

}
