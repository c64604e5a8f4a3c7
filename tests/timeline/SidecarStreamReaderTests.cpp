#include "TimelineFixture.h"

#include "Utilities/FileSystem.h"
#include "ZoomTimeline/ZoomSidecarStreamReader.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace doziv::test {
namespace {

Json withEvents(const char* events) {
    Json j = minimalDocumentJson();
    j["timeline"]["events"] = Json::parse(events);
    return j;
}

TEST(ZoomSidecarStreaming, StreamedDecodingAgreesWithTheTreeReader) {
    std::vector<std::string> inputs = {
        fs::readFile(std::filesystem::path(DOZIV_FIXTURES_DIR) / "timeline" / "written-v8.doziv-zoom.json"),
        fs::readFile(std::filesystem::path(DOZIV_FIXTURES_DIR) / "timeline" / "older-v5.doziv-zoom.json"),
        // Elements that are no events are stepped over, as the tree reader steps over them.
        withEvents(R"([5, [1, [2]], {"t":"x","type":"click"}, {"t":1,"type":"click","x":3,"y":4,
                      "context":{"appBundleID":"a"}}, {"t":2}, null])")
            .dump(),
        withEvents("[]").dump(),
    };
    // A repeated events key: the later array is the one kept.
    std::string repeated = withEvents(R"([{"t":1,"type":"click","x":1,"y":1}])").dump();
    repeated.replace(repeated.find("\"events\""), 0, R"("events":[{"t":9,"type":"click","x":9,"y":9}],)");
    inputs.push_back(repeated);
    for (const auto& bytes : inputs) {
        const auto tree = ZoomTimelineDocument::fromJson(json::parse(bytes)).sanitized();
        const auto streamed = ZoomTimelineDocument::decode(bytes);
        EXPECT_EQ(streamed, tree) << bytes.substr(0, 200);
    }
    EXPECT_EQ(ZoomTimelineDocument::decode(repeated).timeline.events.at(0).t, 1);
    for (const char* broken : {"{", R"({"timeline":{"events":[{"t":1,]}})", "[1,2", ""})
        EXPECT_THROW(ZoomTimelineDocument::decode(broken), JsonError) << broken;
    EXPECT_THROW(ZoomTimelineDocument::decode(withEvents(R"({"t":1})").dump()), JsonError);
}

TEST(ZoomSidecarStreaming, TheHeadLeavesOutTheEventLogAndTheSegments) {
    Json document = withEvents(R"([{"t":1,"type":"click"}])");
    document["title"] = "Demo";
    const Json head = ZoomSidecarStreamReader::readHead(document.dump());
    EXPECT_FALSE(head.contains("timeline"));
    EXPECT_FALSE(head.contains("segments"));
    EXPECT_EQ(head["title"], "Demo");
    EXPECT_EQ(head["capture"], document["capture"]);
    for (const char* broken : {"{", R"({"timeline":{"events":[1,}})", "nonsense"})
        EXPECT_TRUE(ZoomSidecarStreamReader::readHead(broken).is_discarded()) << broken;
}

TEST(ZoomSidecarStreaming, TheFastHeadScanAgreesWithTheParserOnDamagedText) {
    const std::string good =
        withEvents(R"([{"t":1,"type":"click","label":"caf\u00e9 \ud83d\ude00 ok"}])").dump();
    const std::string cases[] = {
        good,
        "\xEF\xBB\xBF" + good,  // a byte-order mark
        R"({"timeline":{"events":[1e400,-0,0.5e-3,true,null,"\/"]},"title":"t"})",
        R"({"time\u006cine":{"events":[]},"title":"t"})",  // an escaped key
        R"({"timeline":{"events":[01]},"title":"t"})",     // a leading zero
        R"({"timeline":{"events":[1.]},"title":"t"})",
        R"({"timeline":{"events":["\ud83d"]},"title":"t"})",  // a lone high surrogate
        R"({"timeline":{"events":["\udc00"]},"title":"t"})",  // a lone low surrogate
        R"({"timeline":{"events":["\x"]},"title":"t"})",
        "{\"timeline\":{\"events\":[\"\xC0\xAF\"]},\"title\":\"t\"}",      // an overlong UTF-8 form
        "{\"timeline\":{\"events\":[\"\xED\xA0\x80\"]},\"title\":\"t\"}",  // a UTF-8 surrogate
        "{\"timeline\":{\"events\":[\"a\tb\"]},\"title\":\"t\"}",          // a raw control character
        R"({"timeline":{"events":[{"a":1,}]},"title":"t"})",
        R"({"timeline":{"events":[]}} trailing)",
        R"({"segments":[[[[[]]]]],"title":"t"})",
        R"([1,2])",
        R"({"timeline":tru})",
        "",
    };
    for (const auto& text : cases) {
        const Json fast = ZoomSidecarStreamReader::readHead(text);
        const Json reference = ZoomSidecarStreamReader::readHeadThroughParser(text);
        EXPECT_EQ(fast.is_discarded(), reference.is_discarded()) << text;
        if (!fast.is_discarded()) EXPECT_EQ(fast, reference) << text;
    }
}

}  // namespace
}  // namespace doziv::test
