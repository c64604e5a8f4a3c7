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

}  // namespace
}  // namespace doziv::test
