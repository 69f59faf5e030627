#include <gtest/gtest.h>

#include "cloud/QVRCKCredentials.h"
#include "cloud/QVRCKStoreChoice.h"
#include "common/QVRFileWriter.h"
#include "support/TallixTest.h"

namespace {

using Kind = QVRCKStoreChoice::Kind;
using Dictionary = QVRPropertyList::Dictionary;

class QVRCKStoreChoiceTests : public TallixTest {
 protected:
  std::filesystem::path home() { return environment().temporaryDirectory() / "home"; }
};

}  // namespace

TEST_F(QVRCKStoreChoiceTests, TheConfigurationChoosesTheStore) {
  const std::string netrc = "machine cloud.example login nina password \"n pw\"\n";
  ASSERT_FALSE(QVRFileWriter::writeAtomically(home() / ".netrc",
                                              QVRPropertyList::Data(netrc.begin(), netrc.end())));
  const std::string refused =
      "off (\"cloudStore\" is none of \"directory\", \"off\", a folder's path or a WebDAV URL)";
  const std::string dav = "https://cloud.example/remote.php/dav/files/nina/Tallix";
  // The description holds "SUPPORT" and "HOME" for the folders.
  // clang-format off
  const struct { std::optional<QVRPropertyList> value; Kind kind; std::string description; std::optional<QVRCKCredentials> credentials; } cases[] = {
    {std::nullopt, Kind::directory, "directory store in SUPPORT/CloudStore", {}},
    {"off", Kind::off, "off", {}},
    {"/srv/sync/../shared/Tallix", Kind::directory, "directory store in /srv/shared/Tallix", {}},
    {Dictionary{{"folder", "~/x"}}, Kind::directory, "directory store in HOME/x", {}},
    {dav, Kind::webDAV, "WebDAV store at " + dav + "/ as nina", QVRCKCredentials("nina", "n pw")},
    {"http://u:secret@cloud.example:8080/dav", Kind::webDAV, "WebDAV store at http://cloud.example:8080/dav/ as u", QVRCKCredentials("u", "secret")},
    {Dictionary{{"url", "https://other.example/d/"}, {"user", "a"}, {"password", "b"}}, Kind::webDAV, "WebDAV store at https://other.example/d/ as a", QVRCKCredentials("a", "b")},
    {"Sync/Tallix", Kind::off, refused, {}},
    {Dictionary{{"url", "https://h/a b"}}, Kind::off, "off (the url of \"cloudStore\" must be an http or https URL)", {}},
    {QVRPropertyList(std::int64_t{42}), Kind::off, "off (\"cloudStore\" must be a text or a dictionary with \"folder\" or \"url\")", {}},
  };
  // clang-format on
  const auto support = environment().applicationSupportDirectory();
  for (const auto& each : cases) {
    SCOPED_TRACE(each.description);
    const auto choice =
        QVRCKStoreChoice::fromConfiguration(each.value ? &*each.value : nullptr, support, home());
    std::string expected = each.description;
    for (const auto& [token, path] : {std::pair{"SUPPORT", support}, std::pair{"HOME", home()}}) {
      if (const auto at = expected.find(token); at != std::string::npos) {
        expected.replace(at, std::string_view(token).size(), path.string());
      }
    }
    EXPECT_EQ(choice.kind(), each.kind);
    EXPECT_EQ(choice.description(), expected);
    EXPECT_EQ(choice.credentials(), each.credentials);
    EXPECT_EQ(choice.description().find("secret"), std::string::npos);
  }
}

TEST(QVRCKCredentials, NetrcEntriesAndTheAuthorizationHeader) {
  // clang-format off
  const struct { std::string text, host; std::optional<QVRCKCredentials> expected; } cases[] = {
      {"machine other login o password x\nmachine h\n  login u\n  password p\n", "h", QVRCKCredentials("u", "p")},
      {"machine h login first password 1 machine h login second password 2", "h", QVRCKCredentials("first", "1")},
      {"default login d password dp machine other login o password x", "h", QVRCKCredentials("d", "dp")},
      {"machine h login \"a b\" password \"q\\\"uote\"", "h", QVRCKCredentials("a b", "q\"uote")},
      {"macdef init\nmachine h login evil password e\n\nmachine h login u password p", "h", QVRCKCredentials("u", "p")},
      {"machine h password p", "h", std::nullopt},
      {"machine hh login u password p", "h", std::nullopt},
      {"\"unterminated", "h", std::nullopt},
  };
  // clang-format on
  for (const auto& each : cases) {
    SCOPED_TRACE(each.text);
    EXPECT_EQ(QVRCKCredentials::fromNetrc(each.text, each.host), each.expected);
  }
  // RFC 7617's example, and the lengths that need padding.
  EXPECT_EQ(QVRCKCredentials("Aladdin", "open sesame").authorizationHeader(),
            "Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ==");
  EXPECT_EQ(QVRCKCredentials("a", "").authorizationHeader(), "Basic YTo=");
  EXPECT_EQ(QVRCKCredentials("é", "").authorizationHeader(), "Basic w6k6");
}
