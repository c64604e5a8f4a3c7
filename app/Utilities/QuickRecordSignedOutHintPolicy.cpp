#include "Utilities/QuickRecordSignedOutHintPolicy.h"

#include "Utilities/StudioModeCopyTexts.h"

namespace doziv {

QuickRecordSignedOutHintPolicy::Hint QuickRecordSignedOutHintPolicy::hint(RecordingIntent intent) {
    namespace copy = StudioModeCopy;
    switch (intent) {
        case RecordingIntent::record:
            return {copy::recordingLocallyHint, copy::recordingLocallyHintA11y, "insert-link",
                    copy::signInReasonShareLink, "quickRecordHint"};
        case RecordingIntent::guide:
            return {copy::recordingLocallyGuideHint, copy::recordingLocallyGuideHintA11y, "tools-wizard",
                    copy::signInReasonGuideAI, "quickRecordGuideHint"};
        case RecordingIntent::agent:
            return {copy::agentAccessSignIn, copy::agentAccessSignIn, "starred", copy::agentAccessSignIn,
                    "quickRecordAgentHint"};
    }
    return hint(RecordingIntent::record);
}

}  // namespace doziv
