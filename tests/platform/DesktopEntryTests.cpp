#include "platform/DesktopEntry.h"

#include <gtest/gtest.h>

using namespace quarvel::platform;

TEST(DesktopEntry, QuotesExecArguments)
{
    struct Case {
        char const* argument;
        char const* value;
    };
    Case const cases[] = {
        { "/usr/bin/quarvel", "/usr/bin/quarvel" },
        { "/opt/My Apps/quarvel", "\"/opt/My Apps/quarvel\"" },
        { "/opt/a$b/quarvel", "\"/opt/a\\\\$b/quarvel\"" },
        { "/opt/a\"b", "\"/opt/a\\\\\"b\"" },
        { "/opt/a\\b", "\"/opt/a\\\\\\\\b\"" },
        { "/opt/100%/quarvel", "/opt/100%%/quarvel" },
        { "/opt/it's", "\"/opt/it's\"" },
        { "", "\"\"" },
    };
    for (auto const& c : cases)
        EXPECT_EQ(DesktopEntry::exec_argument(c.argument), c.value) << c.argument;
}

TEST(DesktopEntry, HandlesDocumentLinks)
{
    auto text = DesktopEntry::text("/home/ann/bin/quarvel");
    ASSERT_FALSE(text.is_error());
    EXPECT_TRUE(text.value().starts_with("[Desktop Entry]\n"));
    EXPECT_NE(text.value().find("\nExec=/home/ann/bin/quarvel %U\n"), std::string::npos);
    EXPECT_NE(text.value().find("\nMimeType=x-scheme-handler/quarvel;"), std::string::npos);
    EXPECT_NE(text.value().find("\nType=Application\n"), std::string::npos);
    EXPECT_EQ(DesktopEntry::file_name(), "com.Quarvel-Zivoz.quarvel.desktop");
}

TEST(DesktopEntry, RefusesLineBreaksInThePath)
{
    EXPECT_TRUE(DesktopEntry::text("/tmp/a\nExec=evil").is_error());
    EXPECT_TRUE(DesktopEntry::text("/tmp/a\r").is_error());
}
