// The README's pictures are what calbrix makes of the key scripts kept
// beside them: scripts/pictures, run with the calbrix under test into a
// directory of its own, gives the pixels doc/images holds. It fails when
// the program's screen has changed and the pictures were not made anew.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "calbrix_process.h"
#include "support/picture_reader.h"
#include "support/temp_dir.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

const fs::path source_dir = CALBRIX_SOURCE_DIR;
const fs::path images_dir = source_dir / "doc" / "images";
const std::string remake = ": not what its key script makes now; run scripts/pictures";

std::set<std::string> names_in(const fs::path& dir, const std::string& extension) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (entry.path().extension() == extension) names.insert(entry.path().stem().string());
  }
  return names;
}

TEST(ReadmePictures, ScriptsPicturesMakesThePixelsOfDocImages) {
  const test_support::TempDir made;
  const ProcessResult r = run_program((source_dir / "scripts" / "pictures").string(),
                                      {"--calbrix", calbrix_path(), "--into", made.path.string()});
  ASSERT_EQ(r.exit_status, 0) << r.err;

  // One picture a key script, each with its committed copy.
  const std::set<std::string> scripts = names_in(images_dir / "keys", ".keys");
  std::set<std::string> pictures = names_in(made.path, ".png");
  pictures.merge(names_in(made.path, ".gif"));
  EXPECT_EQ(pictures, scripts);
  EXPECT_TRUE(scripts.contains("demo") && scripts.contains("mono")) << "the README shows them";

  for (const auto& entry : fs::directory_iterator(made.path)) {
    const std::string name = entry.path().filename().string();
    const std::string committed = (images_dir / name).string();
    if (entry.path().extension() == ".png") {
      const auto now = test_pictures::read_png(entry.path().string());
      const auto then = test_pictures::read_png(committed);
      ASSERT_GT(now.width, 0) << name;
      EXPECT_EQ(then.width, now.width) << committed << remake;
      EXPECT_EQ(then.height, now.height) << committed << remake;
      EXPECT_TRUE(then.rgba == now.rgba) << committed << remake;
    } else {
      const auto now = test_pictures::read_gif(entry.path().string());
      const auto then = test_pictures::read_gif(committed);
      ASSERT_GT(now.frames.size(), 1u) << name;
      EXPECT_EQ(then.delays_cs, now.delays_cs) << committed << remake;
      EXPECT_TRUE(then.frames == now.frames) << committed << remake;
    }
  }
}

}  // namespace
}  // namespace e2e
