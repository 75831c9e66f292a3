// The GTK menus in place, on a private X server: what reaches the host as a command and what the
// radio items show. GTK activates the radio item it unchecks as well as the one chosen, and checks a
// chosen item before the host has decided; neither may turn into a command or outlast the host's say.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "host/gtk/WindowMenus.h"
#include "tests/x11/XvfbFixture.h"

namespace {

using qorv::host::Menu;
using qorv::host::WindowMenus;

class WindowMenusTest : public x11test::ServerSuite {
protected:
    static void SetUpTestSuite() {
        ServerSuite::SetUpTestSuite();
        gdk_set_allowed_backends("x11");
        // No accessibility bus here: the bridge's failing search for one is not what these tests see.
        setenv("NO_AT_BRIDGE", "1", 1);
        toolkitUp = serverUp && gtk_init_check(nullptr, nullptr);
    }

    void SetUp() override {
        X11TEST_REQUIRE_SERVER(serverUp, server);
        ASSERT_TRUE(toolkitUp) << "GTK could not open the private display";
        menus = std::make_unique<WindowMenus>();
        g_object_ref_sink(menus->bar());
        // The host's part: every command is recorded; none of them changes the menus.
        menus->onCommand([this](uint32_t command) { commands.push_back(command); });
    }
    void TearDown() override {
        if (!menus) return;
        GtkWidget* bar = menus->bar();
        gtk_widget_destroy(bar);
        g_object_unref(bar);
        menus.reset();
    }

    // The menu's own children in order, radio items and all.
    static std::vector<GtkWidget*> itemsOf(GtkWidget* shell) {
        std::vector<GtkWidget*> items;
        GList* list = gtk_container_get_children(GTK_CONTAINER(shell));
        for (GList* at = list; at; at = at->next) items.push_back(GTK_WIDGET(at->data));
        g_list_free(list);
        return items;
    }
    static GtkWidget* submenuOf(GtkWidget* item) { return gtk_menu_item_get_submenu(GTK_MENU_ITEM(item)); }
    GtkWidget* channelMenu() { return submenuOf(itemsOf(menus->bar())[1]); }
    GtkWidget* instanceItem(int k) { return itemsOf(channelMenu())[static_cast<size_t>(k)]; }
    static bool checked(GtkWidget* item) { return gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(item)); }
    static std::string label(GtkWidget* item) { return gtk_menu_item_get_label(GTK_MENU_ITEM(item)); }

    // What the Channel menu's instance items show checked, by position.
    std::vector<bool> instanceChecks(int count) {
        std::vector<bool> shown;
        for (int k = 0; k < count; ++k) shown.push_back(checked(instanceItem(k)));
        return shown;
    }

    void threeInstancesSecondChecked() {
        menus->insertItem(Menu::Channel, 0, "1. capture_1", 0x5000);
        menus->insertItem(Menu::Channel, 1, "2. capture_2", 0x5001);
        menus->insertItem(Menu::Channel, 2, "3. Unconnected", 0x5002);
        menus->setChecked(Menu::Channel, 1, true);
    }

    static inline bool toolkitUp = false;
    std::unique_ptr<WindowMenus> menus;
    std::vector<uint32_t> commands;
};

TEST_F(WindowMenusTest, TheHostsOwnChangesAreNoCommands) {
    threeInstancesSecondChecked();
    menus->setChecked(Menu::Channel, 1, false);
    menus->setChecked(Menu::Channel, 2, true);
    menus->setItem(Menu::Channel, 2, "3. capture_1", 0x5002);
    menus->removeItem(Menu::Channel, 0);
    menus->insertItem(Menu::Input, 0, "capture_1", 0x6000);
    menus->setChecked(Menu::Input, 0, true);
    menus->removeAllItems(Menu::Input);
    EXPECT_EQ(commands, std::vector<uint32_t>{});
    EXPECT_EQ(instanceChecks(2), (std::vector<bool>{false, true}));
    EXPECT_EQ(label(instanceItem(1)), "3. capture_1");
}

TEST_F(WindowMenusTest, ChoosingAnItemIsOneCommandAndTheChecksStayTheHosts) {
    threeInstancesSecondChecked();
    // A click activates the item; GTK then activates the checked one too, to uncheck it.
    gtk_menu_item_activate(GTK_MENU_ITEM(instanceItem(2)));
    EXPECT_EQ(commands, std::vector<uint32_t>{0x5002});
    // The host recorded the command and changed nothing (as when it drops one after the lock's wait).
    EXPECT_EQ(instanceChecks(3), (std::vector<bool>{false, true, false}));
}

TEST_F(WindowMenusTest, ChoosingTheCheckedItemAgainIsACommand) {
    threeInstancesSecondChecked();
    gtk_menu_item_activate(GTK_MENU_ITEM(instanceItem(1)));
    EXPECT_EQ(commands, std::vector<uint32_t>{0x5001});
    EXPECT_EQ(instanceChecks(3), (std::vector<bool>{false, true, false}));
}

TEST_F(WindowMenusTest, NothingCheckedIsShownAsNothingChecked) {
    threeInstancesSecondChecked();
    menus->setChecked(Menu::Channel, 1, false);
    EXPECT_EQ(instanceChecks(3), (std::vector<bool>{false, false, false}));
    // Removing the checked item leaves none checked, not its neighbour.
    menus->setChecked(Menu::Channel, 0, true);
    menus->removeItem(Menu::Channel, 0);
    EXPECT_EQ(instanceChecks(2), (std::vector<bool>{false, false}));
    EXPECT_EQ(commands, std::vector<uint32_t>{});
}

TEST_F(WindowMenusTest, AMovedItemCarriesItsNewCommand) {
    threeInstancesSecondChecked();
    menus->removeItem(Menu::Channel, 0);
    menus->setItem(Menu::Channel, 0, "1. capture_2", 0x5000);
    menus->setItem(Menu::Channel, 1, "2. Unconnected", 0x5001);
    gtk_menu_item_activate(GTK_MENU_ITEM(instanceItem(1)));
    EXPECT_EQ(commands, std::vector<uint32_t>{0x5001});
    EXPECT_EQ(label(instanceItem(0)), "1. capture_2");
}

TEST_F(WindowMenusTest, NamesWithUnderscoresAreShownAsTheyAre) {
    menus->insertItem(Menu::Channel, 0, "1. system:capture_1", 0x5000);
    GtkWidget* text = gtk_bin_get_child(GTK_BIN(instanceItem(0)));
    EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(text)), "1. system:capture_1");
}

TEST_F(WindowMenusTest, AddAndDeleteFollowTheHost) {
    const std::vector<GtkWidget*> channel = itemsOf(channelMenu());
    GtkWidget* add = channel[channel.size() - 2];
    GtkWidget* remove = channel.back();
    EXPECT_TRUE(gtk_widget_get_sensitive(add));
    EXPECT_FALSE(gtk_widget_get_sensitive(remove));
    menus->setDeleteEnabled(true);
    menus->setAddEnabled(false);
    EXPECT_TRUE(gtk_widget_get_sensitive(remove));
    EXPECT_FALSE(gtk_widget_get_sensitive(add));
    gtk_menu_item_activate(GTK_MENU_ITEM(remove));
    EXPECT_EQ(commands, std::vector<uint32_t>{0x4000});
}

// A Mode menu without modes would be an empty box: it shows one insensitive item saying so, exactly
// while there is no mode, and the window's show_all does not bring it back beside modes.
TEST_F(WindowMenusTest, AModeMenuWithoutModesSaysSo) {
    GtkWidget* audio = submenuOf(itemsOf(menus->bar())[0]);
    GtkWidget* modeMenu = submenuOf(itemsOf(audio).back());
    auto shown = [&] {
        std::vector<std::string> texts;
        for (GtkWidget* item : itemsOf(modeMenu))
            if (gtk_widget_get_visible(item))
                texts.push_back(label(item) + (gtk_widget_get_sensitive(item) ? "" : " (insensitive)"));
        return texts;
    };
    using Texts = std::vector<std::string>;
    const Texts placeholder{"No usable mode (insensitive)"};
    EXPECT_EQ(shown(), placeholder) << "before any driver";
    menus->insertItem(Menu::Mode, 0, " 48.0 kHz, 32 bit, stereo", 0x2000);
    menus->insertItem(Menu::Mode, 1, " 96.0 kHz, 32 bit, stereo", 0x2001);
    gtk_widget_show_all(menus->bar());
    EXPECT_EQ(shown(), (Texts{" 48.0 kHz, 32 bit, stereo", " 96.0 kHz, 32 bit, stereo"}));
    menus->removeItem(Menu::Mode, 0);
    EXPECT_EQ(shown(), Texts{" 96.0 kHz, 32 bit, stereo"});
    menus->removeItem(Menu::Mode, 0);
    EXPECT_EQ(shown(), placeholder) << "the last mode removed";
    menus->insertItem(Menu::Mode, 0, " 48.0 kHz, 32 bit, stereo", 0x2000);
    menus->removeAllItems(Menu::Mode);
    gtk_widget_show_all(menus->bar());
    EXPECT_EQ(shown(), placeholder) << "a driver change emptied it";
    // The other menus keep no such item.
    EXPECT_EQ(itemsOf(submenuOf(itemsOf(channelMenu())[1])).size(), 0u) << "the Input menu";
    // It is no command: choosing it reaches nobody.
    gtk_menu_item_activate(GTK_MENU_ITEM(itemsOf(modeMenu).back()));
    EXPECT_EQ(commands, std::vector<uint32_t>{});
}

}  // namespace
