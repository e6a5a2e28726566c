/*
 * Runs the matter download from submitted form to opened library against a stub document service,
 * and checks the sign-in form that supplies its credentials. Submitting makes the matter's folder
 * at once and leaves the network work to a worker; finishing waits for that work, and pumping the
 * application's background work switches the library to the folder. Tests that expect a new
 * library therefore set up the stub first, then submit, finish and pump in that order. The sign-in
 * tests use one loader across saves and clears, to show that both renew what the loader holds.
 */
#include "quarvel/application/FrameTestSupport.h"

#include "quarvel/panels/DmsSignIn.h"
#include "quarvel/uis/modals/MatterDownload.h"
#include "quarvel/uis/modals/Modal.h"
#include "platform/MemoryCredentialStore.h"
#include "support/DmsStubService.h"

#include <imgui.h>

#include <filesystem>
#include <fstream>
#include <iterator>

using namespace quarvel;
namespace dms_stub = quarvel::test::dms_stub;
using app::Modal;
namespace fs = std::filesystem;

class MatterSubmit : public quarvel::test::FrameFixture {
protected:
    // The body may use service and loader, though they are declared last, because members are
    // constructed before it runs. The account points the runs at the stub, and the credentials
    // must be stored before a run signs in.
    MatterSubmit()
    {
        dms_stub::store_credentials(settings.credentials);
        auto& downloads = app::matter_downloads(application->modal_targets());
        downloads.account = service.account();
        downloads.loader = &loader;
    }

    // Returns without waiting for the worker. The form must ask to close for a refused number too,
    // since the unusable numbers go through this same check.
    void submit(std::string client, std::string matter)
    {
        Modal::Matter form { std::move(client), std::move(matter), false };
        Modal::submit_matter(form, application->modal_targets());
        EXPECT_TRUE(form.close);
    }
    // Waits for all runs, a second one still in line included, and puts their failures in the
    // application's error list.
    void finish() { app::matter_downloads(application->modal_targets()).finish_all(application->messages.errors); }

    // Client "1001" and matter "0042" give vuzo/1001/0042 under the settings directory; the
    // numbers are strings, so leading zeros survive.
    fs::path matter_path(char const* client, char const* matter) const { return settings.directory.path() / "vuzo" / client / matter; }

    // Binary mode keeps line endings unchanged on Windows. A missing file reads as an empty
    // string, so a match with non-empty text also proves that the file exists.
    std::string read(fs::path const& path) const
    {
        std::ifstream file(path, std::ios::binary);
        return { std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>() };
    }

    dms_stub::MatterService service;
    dms::CredentialsLoader loader;
};

TEST_F(MatterSubmit, TheMatterFolderOpensAsTheLibraryOnceTheDocumentsAreInIt)
{
    // The type picks the file extension: ACROBAT makes Letter.pdf and WORDX makes Brief.docx. The
    // list is set before submitting because the worker may search at once.
    service.documents = { { "1", "Letter", "ACROBAT", "%PDF" }, { "2", "Brief", "WORDX", "docx bytes" } };
    auto const before = application->storage.active_folder;
    submit("1001", "0042");
    auto const folder = matter_path("1001", "0042");
    // The folder is made on this thread; the network work is the worker's, and the library
    // stays until it has something to show.
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_EQ(application->storage.active_folder, before);
    finish();
    // The library changes hands on this thread, so the pump has to come after the run has ended
    // and before the folder is compared.
    application->pump_background();
    EXPECT_EQ(application->storage.active_folder, folder.string());
    EXPECT_EQ(application->document_manager.library.root.path, folder.string());
    EXPECT_TRUE(application->messages.errors.empty()) << application->messages.errors.front();
    EXPECT_EQ(read(folder / "Letter.pdf"), "%PDF");
    EXPECT_EQ(read(folder / "Brief.docx"), "docx bytes");
    EXPECT_FALSE(app::matter_downloads(application->modal_targets()).busy());
    EXPECT_EQ(app::matter_downloads(application->modal_targets()).status_text(), std::nullopt);
}

TEST_F(MatterSubmit, AnUnusableNumberDoesNothingButSaySo)
{
    auto const before = application->storage.active_folder;
    // Each pair has one part that would change the path if joined to it: a parent step, a slash or
    // a backslash. The other part is usable, so the message must name the right one.
    for (auto [client, matter] : { std::pair { "1001", ".." }, std::pair { "a/b", "1" }, std::pair { "1", "x\\y" } }) {
        submit(client, matter);
        finish();
    }
    EXPECT_FALSE(fs::exists(settings.directory.path() / "vuzo"));
    EXPECT_EQ(application->storage.active_folder, before);
    // Refusal comes before any network work, so not even a sign-in request is sent.
    EXPECT_TRUE(service.server.requests().empty());
    // One entry for each pair, in order: ".." blames the matter, "a/b" the client and "x\y" the
    // matter again.
    EXPECT_EQ(application->messages.errors, (std::vector<std::string> { "The matter number cannot be used as a folder name.", "The client number cannot be used as a folder name.", "The matter number cannot be used as a folder name." }));
}

// A run that fails leaves the library, the stored folders and the tabs as they were, with an
// entry saying why; one whose search finds the matter empty shows the empty matter folder.
TEST_F(MatterSubmit, AFailedSignInLeavesTheLibraryAsItWasWithAnEntry)
{
    // The stub refuses the token, so the run ends before it can search.
    service.token_status = 401;
    auto const before = application->storage.active_folder;
    auto const folders = application->storage.folders;
    auto const root = application->document_manager.library.root.path;
    submit("1001", "0042");
    // The pump takes the finished run's entries.
    for (int i = 0; i < 2000 && app::matter_downloads(application->modal_targets()).busy(); ++i) {
        // Bounded at 2000 turns of at least a millisecond each, so a run that hangs fails the busy
        // check below instead of blocking the test.
        application->pump_background();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The run may end between the last pump and the loop's busy check, which would leave its entry
    // untaken; this pump collects it.
    application->pump_background();
    EXPECT_FALSE(app::matter_downloads(application->modal_targets()).busy());
    EXPECT_EQ(application->storage.active_folder, before);
    EXPECT_EQ(application->storage.folders, folders);
    EXPECT_EQ(application->document_manager.library.root.path, root);
    ASSERT_EQ(application->messages.errors.size(), 1u);
    EXPECT_TRUE(application->messages.errors[0].starts_with("Sign-in failed")) << application->messages.errors[0];
    // The entry is shown to the user, so it must not quote anything that was sent to sign in or
    // received for it.
    for (char const* secret : { dms_stub::client_secret, dms_stub::password, dms_stub::access_token })
        EXPECT_EQ(application->messages.errors[0].find(secret), std::string::npos);
}

TEST_F(MatterSubmit, AMatterFoundEmptyOpensAsAnEmptyLibrary)
{
    // The search succeeds with no results, which unlike a failed run still switches the library.
    service.documents = {};
    submit("1001", "0043");
    finish();
    application->pump_background();
    EXPECT_TRUE(application->messages.errors.empty()) << application->messages.errors.front();
    EXPECT_EQ(application->storage.active_folder, matter_path("1001", "0043").string());
}

TEST_F(MatterSubmit, ASecondOkWaitsForTheFirstRunToEnd)
{
    service.documents = { { "1", "Brief", "WORDX", "same" } };
    submit("1", "A");
    // Submitted while the first run may still be at work, so it has to be kept and not dropped or
    // mixed with it.
    submit("1", "B");
    EXPECT_TRUE(app::matter_downloads(application->modal_targets()).busy());
    finish();
    EXPECT_EQ(app::matter_downloads(application->modal_targets()).reports().size(), 2u);
    EXPECT_EQ(read(matter_path("1", "A") / "Brief.docx"), "same");
    EXPECT_EQ(read(matter_path("1", "B") / "Brief.docx"), "same");
    // Both runs signed in and searched in turn: the second search came after the first's download.
    auto requests = service.server.requests();
    // Three requests a run: sign-in at 0, search at 1 and download at 2 for matter A, then 3, 4
    // and 5 for matter B. Runs that overlapped could break this order.
    ASSERT_EQ(requests.size(), 6u);
    EXPECT_NE(requests[1].target.find("custom2=A"), std::string::npos);
    EXPECT_TRUE(requests[2].target.ends_with("/download"));
    EXPECT_NE(requests[4].target.find("custom2=B"), std::string::npos);
}

TEST(DmsSignIn, SavingStoresTheThreeEntriesAndWipesTheFields)
{
    platform::MemoryCredentialStore store;
    dms::CredentialsLoader loader;
    app::DmsSignInForm form;
    // Copies no terminator, so it relies on the field being all zeros beforehand, as in a new form
    // or after a save has wiped it. The text must be shorter than the field.
    auto fill = [](auto& field, std::string_view text) { std::copy(text.begin(), text.end(), field.begin()); };

    // A field left empty stores nothing.
    fill(form.client_secret, dms_stub::client_secret);
    fill(form.username, dms_stub::user_name);
    app::save_dms_sign_in(form, store, loader);
    EXPECT_EQ(form.outcome, "Fill in every field: Password");
    // The first star opens the result of the load itself; what remains is an optional that is
    // empty when no such entry exists. A second star, as below, reaches the text.
    EXPECT_EQ(*store.load("imanage_client_secret"), std::nullopt);
    // The refused save wipes the fields as well, so all three have to be filled again.
    EXPECT_EQ(form.client_secret[0], '\0');

    // A load before the sign-in fails; after it, the loader reads the store again.
    EXPECT_TRUE(std::holds_alternative<dms::CredentialsError>(loader.get(store)));
    fill(form.client_secret, dms_stub::client_secret);
    fill(form.username, dms_stub::user_name);
    fill(form.password, dms_stub::password);
    app::save_dms_sign_in(form, store, loader);
    // A store in memory only keeps them until the program closes, and the form says so.
    EXPECT_EQ(form.outcome, "Kept until Quarvel closes: no credential store is running.");
    EXPECT_EQ(**store.load("imanage_client_secret"), dms_stub::client_secret);
    EXPECT_EQ(**store.load("imanage_username"), dms_stub::user_name);
    EXPECT_EQ(**store.load("imanage_password"), dms_stub::password);
    // Checks every byte, because a zero in the first place alone would make the field look empty
    // with the rest of the secret still in memory.
    for (auto const* field : { &form.client_secret, &form.username, &form.password })
        EXPECT_TRUE(std::all_of(field->begin(), field->end(), [](char c) { return c == '\0'; }));
    auto loaded = loader.get(store);
    ASSERT_TRUE(std::holds_alternative<std::shared_ptr<dms::Credentials const>>(loaded));
    EXPECT_EQ(std::get<std::shared_ptr<dms::Credentials const>>(loaded)->imanage_password, dms_stub::password);

    // Signing in anew replaces what the loader held; Clear removes the entries.
    fill(form.client_secret, "other secret");
    fill(form.username, "other user");
    fill(form.password, "other password");
    app::save_dms_sign_in(form, store, loader);
    EXPECT_EQ(std::get<std::shared_ptr<dms::Credentials const>>(loader.get(store))->imanage_username, "other user");
    app::clear_dms_sign_in(form, store, loader);
    EXPECT_EQ(form.outcome, "Removed from the credential store.");
    for (auto const* name : dms::Credentials::entry_names)
        EXPECT_EQ(*store.load(name), std::nullopt);
    // A loader that kept its credentials after the clear would still answer with "other user"
    // here.
    EXPECT_TRUE(std::holds_alternative<dms::CredentialsError>(loader.get(store)));
}

// Only a store that outlives the program is said to keep the sign-in.
TEST(DmsSignIn, SaysSavedOnlyWhenTheStoreOutlivesTheProgram)
{
    quarvel::test::CountingCredentialStore lasting;
    platform::MemoryCredentialStore memory;
    ASSERT_TRUE(lasting.outlives_process());
    ASSERT_FALSE(memory.outlives_process());
    struct Case {
        platform::CredentialStore* store;
        char const* outcome;
    };
    Case const cases[] = {
        { &lasting, "Saved in the credential store." },
        { &memory, "Kept until Quarvel closes: no credential store is running." },
    };
    for (auto const& c : cases) {
        // A new loader and form for each case, so nothing carries over from the store before.
        dms::CredentialsLoader loader;
        app::DmsSignInForm form;
        auto fill = [](auto& field, std::string_view text) { std::copy(text.begin(), text.end(), field.begin()); };
        fill(form.client_secret, dms_stub::client_secret);
        fill(form.username, dms_stub::user_name);
        fill(form.password, dms_stub::password);
        app::save_dms_sign_in(form, *c.store, loader);
        EXPECT_EQ(form.outcome, c.outcome);
        // The wording is all that differs; both stores receive the entries.
        EXPECT_EQ(**c.store->load("imanage_password"), dms_stub::password);
    }
}

// The section draws inside the Settings panel's window without ever reading the store: its
// fields start empty even with a sign-in stored.
TEST_F(MatterSubmit, TheSignInSectionDrawsEmptyFieldsAndReadsNoSecret)
{
    // Compared as a difference, since setting up the application may already have read the store.
    int const loads_before = settings.credentials.loads;
    toolkit.frame({ -1, -1 }, false, [&] {
        ImGui::Begin("settings");
        app::dms_sign_in_section(application->panel_targets());
        ImGui::End();
    });
    // Drawing the section creates the form, so it is asserted before its fields are read.
    ASSERT_NE(application->tools.dms_sign_in, nullptr);
    EXPECT_EQ(application->tools.dms_sign_in->client_secret[0], '\0');
    EXPECT_EQ(application->tools.dms_sign_in->username[0], '\0');
    EXPECT_EQ(application->tools.dms_sign_in->password[0], '\0');
    EXPECT_EQ(settings.credentials.loads, loads_before);
}
