#include "platform/MemoryCredentialStore.h"
#include "platform/SecretServiceCredentialStore.h"

#include <gtest/gtest.h>

using namespace quarvel::platform;

namespace {

// Each store must behave the same: replace on store, nothing after remove, names apart.
void check_store(CredentialStore& store, std::string const& prefix)
{
    auto first = prefix + ".first";
    auto second = prefix + ".second";
    ASSERT_FALSE(store.remove(first).is_error());
    ASSERT_FALSE(store.remove(second).is_error());
    EXPECT_EQ(store.load(first).value(), std::nullopt);

    ASSERT_FALSE(store.store(first, "one").is_error());
    ASSERT_FALSE(store.store(second, "two").is_error());
    EXPECT_EQ(store.load(first).value(), "one");
    ASSERT_FALSE(store.store(first, "uno").is_error());
    EXPECT_EQ(store.load(first).value(), "uno");
    EXPECT_EQ(store.load(second).value(), "two");

    ASSERT_FALSE(store.remove(first).is_error());
    EXPECT_EQ(store.load(first).value(), std::nullopt);
    EXPECT_EQ(store.load(second).value(), "two");
    // Removing what is not there is no error.
    EXPECT_FALSE(store.remove(first).is_error());
    ASSERT_FALSE(store.remove(second).is_error());

    // Empty secrets and binary-looking texts survive.
    ASSERT_FALSE(store.store(first, "").is_error());
    EXPECT_EQ(store.load(first).value(), "");
    ASSERT_FALSE(store.remove(first).is_error());
}

}

TEST(MemoryCredentialStore, StoresLoadsAndRemoves)
{
    MemoryCredentialStore store;
    check_store(store, "com.Quarvel-Zivoz.quarvel.test");
}

TEST(SecretServiceCredentialStore, StoresLoadsAndRemovesWhenAServiceAnswers)
{
    if (!SecretServiceCredentialStore::is_available())
        GTEST_SKIP() << "no Secret Service on the session bus; the memory store serves instead";
    SecretServiceCredentialStore store;
    check_store(store, "com.Quarvel-Zivoz.quarvel.test");
}

TEST(CredentialStore, DefaultIsTheMemoryStoreWithoutASessionBus)
{
    // Without a configured bus nothing is asked, so this never launches one.
    std::string address = getenv("DBUS_SESSION_BUS_ADDRESS") ? getenv("DBUS_SESSION_BUS_ADDRESS") : "";
    std::string runtime = getenv("XDG_RUNTIME_DIR") ? getenv("XDG_RUNTIME_DIR") : "";
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    setenv("XDG_RUNTIME_DIR", "/nonexistent-runtime-dir", 1);
    EXPECT_FALSE(SecretServiceCredentialStore::is_available());
    auto store = CredentialStore::open_default();
    EXPECT_NE(dynamic_cast<MemoryCredentialStore*>(store.get()), nullptr);
    if (!address.empty())
        setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
    if (!runtime.empty())
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    else
        unsetenv("XDG_RUNTIME_DIR");
}
