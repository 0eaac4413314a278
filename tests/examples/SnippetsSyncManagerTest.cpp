// SPDX-License-Identifier: MIT
// The program and its sync, with a real server.
#include "SnippetsSyncTestSupport.h"

#include <SnippetsListModel.h>

#include <VXKit/platform/appkit/NSApplication.h>

#include <QFile>
#include <QLineEdit>
#include <QWindow>

#include <csignal>
#include <sys/resource.h>

#include <gmock/gmock.h>

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::SizeIs;
using testing::UnorderedElementsAre;

TEST_F(SyncingProgram, SyncsItsSnippetsWhileItsSymbolPulses) {
    std::vector<std::string> posts;
    std::vector<bool> inProgress;
    const auto observation =
        NSNotificationCenter::defaultCenter().addObserverForName("", nullptr, [&](const NSNotification& notification) {
            if (notification.name.starts_with("LTSyncManager")) {
                posts.emplace_back(notification.name);
                inProgress.push_back(application.syncManagerClass()->isSyncInProgress());
            }
        });
    add(7.0, "Mine", "of the program");
    other.add("of the other");
    other.sync(server.address());
    switchOn();
    manager().sync(SnippetsSyncManager::Cause::User);
    manager().sync(SnippetsSyncManager::Cause::User); // one at a time
    ASSERT_TRUE(waitForReport(1));
    EXPECT_EQ(reports[0].problem, QString());
    EXPECT_EQ(reports[0].sentCount, 1);
    EXPECT_EQ(reports[0].receivedCount, 1);
    EXPECT_THAT(posts, ElementsAre(LTSyncManagerHasBegunSyncing, LTSyncManagerHasEndedSyncing));
    EXPECT_THAT(inProgress, ElementsAre(true, false));
    EXPECT_THAT(texts(), ElementsAre("of the program", "of the other"));
    EXPECT_EQ(application.window().model().totalCount(), 2);
    other.sync(server.address());
    EXPECT_THAT(other.texts(), ElementsAre("of the program", "of the other"));
}

TEST_F(SyncingProgram, SavesAtTheEndOfASync) {
    other.add("of the other");
    other.sync(server.address());
    switchOn();
    sync();
    const std::optional<NSDictionary> file = NSDictionary::dictionaryWithContentsOfFile(database->path());
    ASSERT_TRUE(file);
    EXPECT_THAT(*file->objectOfType<NSArray>("contents"), SizeIs(1));
    EXPECT_TRUE(QFile::exists(SnippetsSyncManager::statePath()));
}

TEST_F(SyncingProgram, HoldsChangesBackUntilTheSyncHasEnded) {
    const auto first = add(7.0, "First", "first");
    switchOn();
    whenAsked("PROPFIND", [&] {
        add(8.0, "Second", "second");
        edit(first, "first, edited");
        EXPECT_THAT(texts(), SizeIs(1));
    });
    EXPECT_EQ(sync().problem, QString());
    EXPECT_THAT(texts(), ElementsAre("second", "first, edited"));
    other.sync(server.address());
    EXPECT_THAT(other.texts(), ElementsAre("first")) << "what was there when the sync began";
    sync();
    other.sync(server.address());
    EXPECT_THAT(other.texts(), ElementsAre("first, edited", "second"));
}

TEST_F(SyncingProgram, BringsEditsAndRemovalsOfOthersToTheList) {
    const double edited = other.add("old");
    const double removed = other.add("gone");
    other.sync(server.address());
    switchOn();
    sync();
    EXPECT_THAT(texts(), UnorderedElementsAre("old", "gone"));
    const auto record = database->snippets()[0];
    other.edit(edited, "new");
    other.remove(removed);
    other.sync(server.address());
    sync();
    EXPECT_THAT(texts(), ElementsAre("new"));
    EXPECT_EQ(recordedRemovals(), 0U) << "the others know of it already";
    EXPECT_EQ(database->snippets()[0], record) << "the same record, for all who hold it";
}

TEST_F(SyncingProgram, PassesRemovalsOnAndStrikesThemOut) {
    const auto snippet = add(7.0, "Gone", "gone");
    switchOn();
    sync();
    other.sync(server.address());
    EXPECT_THAT(other.texts(), ElementsAre("gone"));
    database->removeSnippet(snippet);
    EXPECT_EQ(recordedRemovals(), 1U);
    sync();
    EXPECT_EQ(recordedRemovals(), 0U);
    other.sync(server.address());
    EXPECT_THAT(other.texts(), IsEmpty());
    sync();
    EXPECT_THAT(texts(), IsEmpty());
}

TEST_F(SyncingProgram, KeepsARemovalMadeDuringASyncForTheNextOne) {
    const auto early = add(7.0, "Early", "early");
    const auto late = add(8.0, "Late", "late");
    switchOn();
    sync();
    other.sync(server.address());
    database->removeSnippet(early);
    whenAsked("PROPFIND", [&] { database->removeSnippet(late); });
    sync();
    EXPECT_EQ(recordedRemovals(), 1U);
    sync();
    EXPECT_EQ(recordedRemovals(), 0U);
    other.sync(server.address());
    EXPECT_THAT(other.texts(), IsEmpty());
}

TEST_F(SyncingProgram, ARemovedSnippetIsLeavingUntilTheSyncEnds) {
    const auto removed = add(7.0, "Removed", "removed");
    switchOn();
    bool wasLeaving = false;
    whenAsked("PROPFIND", [&] {
        database->removeSnippet(removed);
        wasLeaving = database->isLeaving(*removed) && database->hasLeavingSnippets();
    });
    sync();
    EXPECT_TRUE(wasLeaving);
    EXPECT_FALSE(database->hasLeavingSnippets()) << "or every later change would look through the whole list";
}

TEST_F(SyncingProgram, LeavesASnippetThatTheUserEditsDuringTheSyncToTheNextOneAndKeepsBoth) {
    const double identity = other.add("common");
    other.sync(server.address());
    switchOn();
    sync();
    other.edit(identity, "of the other");
    other.sync(server.address());
    const auto record = std::dynamic_pointer_cast<Snippet>(database->snippets()[0]);
    whenAsked("GET", [&] { edit(record, "of the user"); });
    sync();
    EXPECT_THAT(texts(), ElementsAre("of the user"));
    EXPECT_THAT(sync().notes, SizeIs(1));
    EXPECT_THAT(texts(), UnorderedElementsAre("of the other", "of the user"));
    sync();
    other.sync(server.address());
    EXPECT_THAT(other.texts(), UnorderedElementsAre("of the other", "of the user"));
}

TEST_F(SyncingProgram, BringsBackForGoodWhatWasRemovedDuringASyncAndChangedElsewhere) {
    const double identity = other.add("common");
    other.sync(server.address());
    switchOn();
    sync();
    other.edit(identity, "changed");
    other.sync(server.address());
    whenAsked("GET", [&] { database->removeSnippet(database->snippets()[0]); });
    sync();
    EXPECT_THAT(texts(), IsEmpty());
    for (int count = 0; count < 3; ++count) {
        sync();
        EXPECT_THAT(texts(), ElementsAre("changed")) << "the removal counts again at every end of a sync";
    }
    other.sync(server.address());
    EXPECT_THAT(other.texts(), ElementsAre("changed"));
}

TEST_F(SyncingProgram, UndoOfARemovalMadeDuringASyncLasts) {
    add(7.0, "Kept", "kept");
    switchOn();
    sync();
    application.showMainWindow();
    application.window().selectRow(0);
    whenAsked("PROPFIND", [&] { application.window().removeSelected(); });
    sync();
    EXPECT_THAT(texts(), IsEmpty());
    application.window().undo();
    for (int count = 0; count < 3; ++count) {
        sync();
        EXPECT_THAT(texts(), ElementsAre("kept"));
    }
    other.sync(server.address());
    EXPECT_THAT(other.texts(), ElementsAre("kept"));
}

TEST_F(SyncingProgram, UndoDuringTheSyncThatTheRemovalWasMadeInLasts) {
    add(7.0, "Kept", "kept");
    switchOn();
    application.showMainWindow();
    application.window().selectRow(0);
    whenAsked("PROPFIND", [&] {
        application.window().removeSelected();
        application.window().undo();
    });
    sync();
    EXPECT_THAT(texts(), ElementsAre("kept"));
    sync();
    sync();
    EXPECT_THAT(texts(), ElementsAre("kept"));
}

TEST_F(SyncingProgram, LosesNeitherWhatIsTypedDuringASyncNorWhatThatBrings) {
    add(7.0, "Title", "text");
    switchOn();
    sync();
    other.sync(server.address());
    other.edit(7.0, "theirs");
    other.sync(server.address());
    typeDuringASync("mine ");
    EXPECT_THAT(texts(), UnorderedElementsAre("mine text", "theirs"));
    other.sync(server.address());
    EXPECT_THAT(other.texts(), UnorderedElementsAre("mine text", "theirs"));
}

TEST_F(SyncingProgram, WhatIsTypedIntoASnippetThatASyncRemovesIsKept) {
    add(7.0, "Title", "text");
    switchOn();
    sync();
    other.sync(server.address());
    other.remove(7.0);
    other.sync(server.address());
    typeDuringASync("mine ");
    EXPECT_THAT(texts(), ElementsAre("mine text"));
    other.sync(server.address());
    EXPECT_THAT(other.texts(), ElementsAre("mine text"));
}

TEST_F(SyncingProgram, ListsNoMoreWhatIsRemovedDuringASync) {
    add(7.0, "Gone", "gone");
    add(8.0, "Stays", "stays");
    switchOn();
    application.showMainWindow();
    application.window().selectRow(1);
    whenAsked("PROPFIND", [&] {
        application.window().removeSelected();
        EXPECT_EQ(database->snippets().count(), 2U);
        EXPECT_EQ(application.window().model().rowCount(), 1);
        EXPECT_EQ(application.window().model().totalCount(), 1);
        EXPECT_EQ(application.window().selectedSnippet()->title(), QStringLiteral("Stays"));
    });
    sync();
    EXPECT_EQ(application.window().model().totalCount(), 1);
    EXPECT_THAT(texts(), ElementsAre("stays"));
}

TEST_F(SyncingProgram, GivesSnippetsThatShareAnIdentityOneEach) {
    add(7.0, "One", "one");
    add(7.0, "Two", "two");
    auto without = std::make_shared<Snippet>();
    without->setText(QStringLiteral("three"));
    database->addSnippet(without);
    switchOn();
    EXPECT_EQ(sync().sentCount, 3);
    other.sync(server.address());
    EXPECT_THAT(other.texts(), UnorderedElementsAre("one", "two", "three"));
}

TEST_F(SyncingProgram, SaysInItsWindowWhatFailedAndThatItIsOver) {
    switchOn();
    proxy->setPolicy([](const ProxiedRequest&) { return ProxyFault::status(500); });
    application.showMainWindow();
    testing::internal::CaptureStderr();
    sync();
    EXPECT_THAT(testing::internal::GetCapturedStderr(), HasSubstr("not synced: The server is in trouble (500"));
    EXPECT_TRUE(syncBar().isVisible());
    EXPECT_EQ(syncBar().text(), QStringLiteral("Not synced: The server is in trouble (500 Fault)"));
    proxy->setPolicy({});
    sync();
    EXPECT_FALSE(syncBar().isVisible());
}

TEST_F(SyncingProgram, TellsOfConflictsInItsWindow) {
    const double identity = other.add("common");
    other.sync(server.address());
    switchOn();
    sync();
    other.edit(identity, "of the other");
    other.sync(server.address());
    edit(std::dynamic_pointer_cast<Snippet>(database->snippets()[0]), "of the user");
    application.showMainWindow();
    sync();
    EXPECT_EQ(syncBar().text(), QStringLiteral("Synced, with something to know"));
    EXPECT_EQ(syncBar().details(), QStringLiteral("“Title” was changed here and elsewhere; both versions are kept"));
    EXPECT_THAT(database->snippets()[1]->title().toStdString(), HasSubstr("Title (from "));
}

TEST_F(SyncingProgram, DoesNotSyncWhileSyncingIsDisabled) {
    switchOn();
    application.syncManagerClass()->disableSyncing();
    manager().sync(SnippetsSyncManager::Cause::User);
    EXPECT_FALSE(application.syncManagerClass()->isSyncInProgress());
    application.syncManagerClass()->enableSyncing();
    manager().sync(SnippetsSyncManager::Cause::User);
    EXPECT_TRUE(application.syncManagerClass()->isSyncInProgress());
}

TEST_F(SyncingProgram, SyncsByItselfSoonAfterAChange) {
    switchOn();
    const NSTimer::IntervalsForTesting soon([](double seconds) { return seconds < 100 ? 0.001 : seconds; });
    add(7.0, "New", "new");
    ASSERT_TRUE(waitForReport(1));
    other.sync(server.address());
    EXPECT_THAT(other.texts(), ElementsAre("new"));
}

TEST_F(SyncingProgram, NeverSyncsByItselfWhereSyncingIsOff) {
    const NSTimer::IntervalsForTesting soon([](double) { return 0.001; });
    add(7.0, "New", "new");
    manager().sync(SnippetsSyncManager::Cause::Timer);
    QTest::qWait(200);
    EXPECT_EQ(proxy->requestCount(), 0);
    EXPECT_EQ(application.modalWindow(), nullptr);
}

TEST_F(SyncingProgram, EndsItsSyncBeforeTheDatabaseIsSavedForTheLastTime) {
    switchOn();
    proxy->setPolicy([](const ProxiedRequest&) { return ProxyFault::of(ProxyFault::Kind::NeverAnswer); });
    manager().sync(SnippetsSyncManager::Cause::User);
    add(7.0, "Held back", "held back");
    NSNotificationCenter::defaultCenter().postNotificationName(NSApplicationWillTerminateNotification, nullptr);
    const std::optional<NSDictionary> file = NSDictionary::dictionaryWithContentsOfFile(database->path());
    ASSERT_TRUE(file);
    EXPECT_THAT(*file->objectOfType<NSArray>("contents"), SizeIs(1));
}

TEST_F(SyncingProgram, RemembersNothingOfASyncWhoseSnippetsCouldNotBeSaved) {
    other.add("of the other");
    other.sync(server.address());
    switchOn();
    ::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    rlimit none = limit;
    whenAsked("GET", [&] {
        none.rlim_cur = 10;
        ::setrlimit(RLIMIT_FSIZE, &none);
    });
    const SyncReport report = sync();
    ::setrlimit(RLIMIT_FSIZE, &limit);
    EXPECT_THAT(report.problem.toStdString(), HasSubstr("cannot be written"));
    EXPECT_FALSE(QFile::exists(SnippetsSyncManager::statePath()));
    sync();
    EXPECT_THAT(texts(), ElementsAre("of the other")) << "once";
}

TEST_F(SyncingProgram, OpensItsPreferencesWhereItIsNotKnownHowToSyncAndBeginsFromThere) {
    add(7.0, "Mine", "mine");
    manager().sync(SnippetsSyncManager::Cause::User);
    PreferencesWindow& window = application.preferences();
    ASSERT_TRUE(window.isVisible());
    auto* address = qobject_cast<QLineEdit*>(window.focusWidget());
    ASSERT_TRUE(address) << "the first thing to type in";
    EXPECT_EQ(address->accessibleName(), QStringLiteral("Address"));

    // What cannot be an address is refused, and the window stays.
    address->setText(QStringLiteral("ftp://host/folder"));
    QTest::keyClick(window.windowHandle(), Qt::Key_Return);
    QTest::qWait(300);
    EXPECT_FALSE(SyncSettings::load().isOn);
    EXPECT_TRUE(window.isVisible());

    address->setText(server.address().toString());
    QTest::keyClick(window.windowHandle(), Qt::Key_Return);
    ASSERT_TRUE(waitForReport(1));
    EXPECT_EQ(reports[0].problem, QString());
    EXPECT_EQ(reports[0].sentCount, 1);
    const SyncSettings settings = SyncSettings::load();
    EXPECT_EQ(settings.address.toString().toStdString(), server.address().toString().toStdString());
    EXPECT_EQ(settings.name.toStdString(), "");
    EXPECT_TRUE(settings.isOn);
}

TEST_F(SyncingProgram, UnderstandsAddressesAsPeopleTypeThem) {
    EXPECT_EQ(SyncSettings::addressFrom(QStringLiteral("  host/dav ")), QUrl(QStringLiteral("https://host/dav")));
    EXPECT_EQ(SyncSettings::problemWith(SyncSettings::addressFrom(QStringLiteral("host/dav"))), QString());
    for (const char* bad : {"", "ftp://host/dav", "http://", "https://ada:secret@host/", "http://host:99999/"}) {
        EXPECT_NE(SyncSettings::problemWith(SyncSettings::addressFrom(QString::fromUtf8(bad))), QString()) << bad;
    }
}
