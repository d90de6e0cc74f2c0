/*
 * Runs the asset server and its typed store against real files in a temporary folder. The usual
 * path is a load by path, then settle, then a look at the store and the load state. Since settle
 * waits for the workers before moving their results into the store, the checks don't race the
 * loading threads. The tests of handles, events, change lists and revisions skip the disk and add
 * values straight to the store. Path parsing is tested at the end without a server.
 */
#include "assets_folder.hpp"
#include "engine/assets/server.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

namespace {

using namespace engine::assets;

struct Text {
  std::string body;
};

// A temporary asset folder with a loader for ".txt": the file's text is the root asset and
// every line becomes a sub-asset labelled "Line<n>".
class AssetServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    write("assets/a.txt", "first\nsecond");
    write("assets/sub/b.txt", "beside");
    // Lies beside the assets folder, not in it. The file does exist, so a path that climbs out to
    // it fails because it is refused and not because nothing is there.
    write("secret.txt", "outside");
    server = std::make_unique<AssetServer>(root / "assets");
    server->register_loader<Text>(
        {"txt"}, [](std::span<const std::uint8_t> bytes, LoadContext& ctx) -> LoadResult<Text> {
          std::string body(bytes.begin(), bytes.end());
          // Returns before a label is added, so a broken file yields neither a root asset nor
          // lines.
          if (body == "broken") return LoadError{"broken text"};
          std::size_t start = 0;
          // For "first\nsecond" (12 characters) Line0 is 0 to 5, start becomes 6, Line1 runs to
          // 12, and start 13 ends the loop. With <= an empty body still gives one empty Line0, and
          // a trailing newline gives an empty last line.
          for (int n = 0; start <= body.size(); ++n) {
            auto end = body.find('\n', start);
            if (end == std::string::npos) end = body.size();
            ctx.add_labelled("Line" + std::to_string(n), Text{body.substr(start, end - start)});
            start = end + 1;
          }
          return Text{body};
        });
    texts = std::make_unique<Assets<Text>>(server->make_store<Text>());
  }
  void write(const std::string& rel, const std::string& body) { folder.write(rel, body); }
  // The order matters: loads must be finished before apply_loaded can store them, and update comes
  // last so that values whose handles are already gone don't stay in the store.
  void settle() {
    server->wait_idle();
    server->apply_loaded(*texts);
    texts->update();
  }

  // Declared before the server and the store and therefore destroyed after them: the files go only
  // once nothing here can read them. root is initialised from it, so it has to stay above root.
  test_assets::TempAssetFolder folder{"ov_"};
  const std::filesystem::path root = folder.root();
  std::unique_ptr<AssetServer> server;
  std::unique_ptr<Assets<Text>> texts;
};

TEST_F(AssetServerTest, LoadsFileAndLabelledSubAssetsFromOneRead) {
  auto whole = server->load<Text>("a.txt");
  // Labels count from 0, so Line1 is the second line of the file.
  auto second = server->load<Text>("a.txt#Line1");
  settle();
  ASSERT_NE(texts->get(whole), nullptr);
  EXPECT_EQ(texts->get(whole)->body, "first\nsecond");
  ASSERT_NE(texts->get(second), nullptr);
  EXPECT_EQ(texts->get(second)->body, "second");
  EXPECT_EQ(server->load_state(second), LoadState::Loaded);
  EXPECT_TRUE(server->is_loaded_with_dependencies(whole));
}

TEST_F(AssetServerTest, SamePathSharesOneHandleWhileAlive) {
  // Normalising drops the "." step, so both spellings name the same asset and give equal handles.
  auto a = server->load<Text>("sub/./b.txt");
  auto b = server->load<Text>("sub/b.txt");
  EXPECT_EQ(a, b);
  settle();  // a worker holds its own reference while the file loads
  // Only a and b are left to count once the load is done. Before settle the number would depend on
  // how far the worker had got.
  EXPECT_EQ(a.use_count(), 2);
}

TEST_F(AssetServerTest, RefusedAndMissingPathsFailWithoutReading) {
  struct Case {
    const char* path;
  };
  // Two paths climb out of the folder and two are absolute in form. The rest are a file that isn't
  // there, a label the loader doesn't make (a.txt has only Line0 and Line1), an extension without
  // a loader and an empty path. All must end as Failed with no value in the store.
  for (const Case& c :
       {Case{"../secret.txt"}, Case{"sub/../../secret.txt"}, Case{"/etc/hostname"}, Case{"C:/x.txt"},
        Case{"missing.txt"}, Case{"a.txt#Line9"}, Case{"a.unknown"}, Case{""}}) {
    SCOPED_TRACE(c.path);
    auto h = server->load<Text>(c.path);
    settle();
    EXPECT_EQ(server->load_state(h), LoadState::Failed);
    EXPECT_EQ(texts->get(h), nullptr);
  }
}

TEST_F(AssetServerTest, LinkOutOfTheFolderIsRefused) {
  // The link's own path stays inside the assets folder and only its target is outside, so looking
  // at the path's text alone would not catch it.
  std::filesystem::create_symlink(root / "secret.txt", root / "assets" / "link.txt");
  auto h = server->load<Text>("link.txt");
  settle();
  EXPECT_EQ(server->load_state(h), LoadState::Failed);
}

TEST_F(AssetServerTest, BrokenFileFailsAndLabelsOfItFailToo) {
  write("assets/bad.txt", "broken");
  auto h = server->load<Text>("bad.txt");
  // The label is asked for while its file may still be loading; it must end as Failed too, not
  // stay pending for a line that will not come.
  auto line = server->load<Text>("bad.txt#Line0");
  settle();
  EXPECT_EQ(server->load_state(h), LoadState::Failed);
  EXPECT_EQ(server->load_state(line), LoadState::Failed);
}

TEST_F(AssetServerTest, LastStrongHandleFreesTheAsset) {
  auto h = server->load<Text>("sub/b.txt");
  settle();
  const AssetId id = h.id();
  ASSERT_TRUE(texts->contains(id));
  auto weak = h.downgrade();
  // A second strong handle: dropping h alone must leave the asset in the store and the weak handle
  // usable.
  auto copy = h;
  h = {};
  texts->update();
  EXPECT_TRUE(texts->contains(id));
  EXPECT_FALSE(weak.expired());
  copy = {};
  // The drop of a handle is followed by an update before the store is asked again, as that is
  // where the store catches up with dropped handles.
  texts->update();
  EXPECT_FALSE(texts->contains(id));
  EXPECT_TRUE(weak.expired());
  EXPECT_FALSE(weak.upgrade().valid());
  // A new asset may take the slot, never the id.
  auto other = texts->add(Text{"new"});
  EXPECT_NE(other.id(), id);
  EXPECT_EQ(texts->get(id), nullptr);
}

// A borrowed handle names the asset as its strong handle does, but neither it nor its copies
// keep the asset alive.
TEST_F(AssetServerTest, ABorrowedHandleNamesTheAssetWithoutKeepingItAlive) {
  auto h = texts->add(Text{"drawn"});
  const AssetId id = h.id();
  // Three copies of one borrowed handle. The use count below stays at 1, so neither borrowing nor
  // copying the borrowed handle takes a share.
  std::vector<Handle<Text>> borrowed(3, h.borrow());
  EXPECT_EQ(borrowed[0], h);
  EXPECT_EQ(borrowed[1].id(), id);
  EXPECT_TRUE(borrowed[2].valid());
  EXPECT_EQ(h.use_count(), 1);
  EXPECT_FALSE(Handle<Text>().borrow().valid());
  h = {};
  texts->update();
  EXPECT_FALSE(texts->contains(id));
}

// Every way of coming by a handle names the asset it holds, and an empty one names none: a
// moved-from handle must not keep naming the asset it gave away.
TEST_F(AssetServerTest, EveryFormOfAHandleNamesItsAssetOrNone) {
  auto first = texts->add(Text{"first"});  // holds the slot whose id an empty handle shares
  auto h = texts->add(Text{"named"});
  const AssetId id = h.id();
  // Were this the default id, an empty handle would compare equal to the named one and the table
  // below could not tell them apart.
  ASSERT_NE(id, AssetId{});
  // source and given are moved from and then read again on purpose: the table checks that they
  // have become empty. kept is copied from h, which stays valid throughout.
  auto source = h;
  Handle<Text> moved(std::move(source));
  auto given = h;
  Handle<Text> assigned;
  assigned = std::move(given);
  auto kept = h;
  const struct {
    const char* form;
    Handle<Text> handle;
    bool valid;
  } cases[] = {
      {"copied", kept, true},
      {"borrowed", h.borrow(), true},
      {"a weak one upgraded", h.downgrade().upgrade(), true},
      {"moved into", moved, true},
      {"moved-from", source, false},
      {"assigned by move", assigned, true},
      {"moved-from by assignment", given, false},
      {"default", Handle<Text>(), false},
      {"borrowed from an empty one", Handle<Text>().borrow(), false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.handle.id(), c.valid ? id : AssetId{}) << c.form;
    EXPECT_EQ(c.handle.valid(), c.valid) << c.form;
  }
}

TEST_F(AssetServerTest, StoreReportsAddedModifiedRemovedInOrder) {
  auto h = texts->add(Text{"made in code"});
  // Asking for write access is what marks the asset as modified.
  texts->get_mut(h)->body = "changed";
  const AssetId id = h.id();
  h = {};
  texts->update();
  // All three things happen before the first update, and still each is reported, in the order they
  // happened. Taking the events empties the list.
  const std::vector<AssetEvent<Text>> expected{
      {AssetEventKind::Added, id}, {AssetEventKind::Modified, id}, {AssetEventKind::Removed, id}};
  EXPECT_EQ(texts->take_events(), expected);
  EXPECT_TRUE(texts->take_events().empty());
}

TEST_F(AssetServerTest, MirrorFeedListsChangesOnceAndRemovalsApartFromTheNotices) {
  auto a = texts->add(Text{"a"});
  auto b = texts->add(Text{"b"});
  texts->get_mut(a)->body = "a2";  // already pending: listed once
  EXPECT_EQ(texts->take_changed(), (std::vector<AssetId>{a.id(), b.id()}));
  EXPECT_TRUE(texts->take_changed().empty());
  (void)texts->get(b);
  texts->get_untracked(b.id())->body = "b2";  // neither reading nor untracked writes count
  EXPECT_TRUE(texts->take_changed().empty());
  // Marks b as changed again without writing to it. The asset is then freed before the list is
  // taken, so it must show up among the removals only.
  texts->get_mut(b);
  const AssetId gone = b.id();
  b = {};
  texts->update();
  EXPECT_TRUE(texts->take_changed().empty()) << "freed before the mirror looked";
  EXPECT_EQ(texts->take_removed(), (std::vector<AssetId>{gone}));
  EXPECT_TRUE(texts->remove(a.id())) << "freed now, though a handle lives";
  EXPECT_EQ(texts->get(a), nullptr);
  EXPECT_FALSE(texts->remove(a.id()));
  EXPECT_EQ(texts->take_removed(), (std::vector<AssetId>{a.id()}));
  // Two added, one modified for each get_mut (a, then b) and two removed make six. The untracked
  // write adds none, and taking the changed and removed lists took nothing from the events.
  EXPECT_EQ(texts->take_events().size(), 6u) << "the notices are kept for their own reader";
}

// Readers keep pointers into the values while the revision holds, so every way a value can be
// replaced, written or freed must change it, and reading must not.
TEST_F(AssetServerTest, RevisionChangesWithEveryWriteAndNeverOnAReadOrWithAnotherStore) {
  auto a = texts->add(Text{"a"});
  auto b = texts->add(Text{"b"});
  struct Row {
    const char* step;
    std::function<void()> apply;
    bool changes;
  };
  // The rows run in order on one store and build on each other: a is freed by "freed at once", so
  // the last row asks for a missing asset and must leave the revision alone.
  const Row rows[] = {
      {"read", [&] { (void)texts->get(a); (void)texts->contains(b.id()); }, false},
      {"stored anew", [&] { texts->insert(a.id(), Text{"a2"}); }, true},
      {"handed out for writing", [&] { texts->get_mut(b); }, true},
      {"written untracked", [&] { texts->get_untracked(b.id()); }, true},
      {"nothing to free", [&] { texts->update(); }, false},
      {"freed at once", [&] { texts->remove(a.id()); }, true},
      {"freed with its last handle",
       [&] {
         b = {};
         texts->update();
       },
       true},
      {"missing ids asked for writing", [&] { texts->get_mut(a); }, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.step);
    const auto before = texts->revision();
    row.apply();
    EXPECT_EQ(texts->revision() != before, row.changes);
  }
  // A revision remembered from one store must not match a fresh one, or pointers into the old
  // values would seem to hold still.
  EXPECT_NE(Assets<Text>().revision(), texts->revision()) << "a new store in this one's place";
}

TEST_F(AssetServerTest, LoadFinishingAfterHandleDroppedStoresNothing) {
  { auto h = server->load<Text>("a.txt"); }
  settle();
  EXPECT_EQ(texts->size(), 0u);
}

TEST(AssetPathTest, ParsesAndNormalises) {
  struct Case {
    const char* text;
    const char* path;
    const char* label;
  };
  // The text after "#" is the label, and a bare "#" at the end means none. Doubled slashes and "."
  // steps vanish, and backslashes become slashes.
  for (const Case& c : {Case{"models/x.glb#Scene0", "models/x.glb", "Scene0"},
                        Case{"a//b/./c.png", "a/b/c.png", ""}, Case{"a\\b.ogg#", "a/b.ogg", ""}}) {
    SCOPED_TRACE(c.text);
    auto p = parse_asset_path(c.text);
    ASSERT_TRUE(p.has_value());
    EXPECT_EQ(p->path, c.path);
    EXPECT_EQ(p->label, c.label);
  }
  // The extension comes back in lower case, whatever case the path uses.
  EXPECT_EQ(parse_asset_path("Models/X.GLB")->extension(), "glb");
}

}  // namespace
