// Speech into memory and IPA from the engine itself: no audio device is
// involved anywhere.

#include <gtest/gtest.h>

#include <cmath>
#include <future>
#include <vector>

#include "platform/Speech.h"

using namespace tabrel;

namespace {

CSpeechService& Speech()
{
    return CSpeechService::Instance();
}

TEST(Speech, SynthesisFillsABufferAtTheEnginesRate)
{
    ASSERT_TRUE(Speech().IsAvailable()) << "eSpeak NG did not start (is espeak-ng-data installed?)";
    const SpeechBuffer coat = Speech().Synthesize("coat");
    EXPECT_EQ(coat.text, "coat");
    EXPECT_GT(coat.sampleRate, 0);
    EXPECT_GT(coat.Seconds(), 0.2) << coat.samples.size() << " samples at " << coat.sampleRate;

    // More words, more speech; a slower rate, more samples for the same word.
    const SpeechBuffer took = Speech().Synthesize("took");
    const SpeechBuffer tookOff = Speech().Synthesize("took off");
    EXPECT_GT(tookOff.samples.size(), took.samples.size());
    const SpeechBuffer slow = Speech().Synthesize("took", {kVoiceEnUs, kMinSpeechRate});
    const SpeechBuffer fast = Speech().Synthesize("took", {kVoiceEnUs, kMaxSpeechRate});
    EXPECT_GT(slow.samples.size(), fast.samples.size());
    // The engine's lengths vary by a few samples from one run to the next.
    const auto near = [](const SpeechBuffer& a, const SpeechBuffer& b) {
        const double x = static_cast<double>(a.samples.size()), y = static_cast<double>(b.samples.size());
        return x > 0.95 * y && x < 1.05 * y;
    };
    // A rate past the engine's range is taken as its end, not refused.
    EXPECT_TRUE(near(Speech().Synthesize("took", {kVoiceEnUs, 10000}), fast));
    // The rate of one request does not stay for the next.
    EXPECT_TRUE(near(Speech().Synthesize("took"), took));
}

TEST(Speech, NothingToSayGivesNoSamples)
{
    for (const char* text : {"", " ", "\t\n"}) {
        const SpeechBuffer buffer = Speech().Synthesize(text);
        EXPECT_TRUE(buffer.samples.empty()) << '"' << text << '"';
        EXPECT_EQ(buffer.Seconds(), 0.0);
        EXPECT_EQ(Speech().Ipa(text), "");
    }
}

TEST(Speech, IpaOfWordsAndPhrases)
{
    struct Case {
        const char* text;
        const char* voice;
        const char* holds;  // a stretch the IPA must hold
    } cases[] = {
        {"take", kVoiceEnUs, "eɪ"},
        {"took", kVoiceEnUs, "tˈʊk"},
        {"Took", kVoiceEnUs, "tˈʊk"},
        {"took off", kVoiceEnUs, "tˈʊk "},    // words apart
        {"tomato", kVoiceEnUs, "eɪ"},         // the American vowel
        {"tomato", kVoiceEnGb, "ɑː"},         // the British one
        {"tomato", "EN-GB", "ɑː"},            // voice names without regard to case
        {"tomato", "klingon", "eɪ"},          // an unknown voice is the default one
        {"yes, no", kVoiceEnUs, "n"},         // past a comma, the next clause too
    };
    for (const Case& c : cases) {
        const std::string ipa = Speech().Ipa(c.text, c.voice);
        EXPECT_NE(ipa.find(c.holds), std::string::npos) << c.text << " (" << c.voice << "): " << ipa;
        EXPECT_EQ(ipa, IpaOf(c.text, c.voice)) << c.text;
        EXPECT_EQ(ipa.find('\n'), std::string::npos) << c.text;
        EXPECT_FALSE(ipa.empty() || ipa.front() == ' ' || ipa.back() == ' ') << c.text << ": '" << ipa << "'";
    }
    // "yes, no": both clauses, in order.
    const std::string yesNo = Speech().Ipa("yes, no");
    EXPECT_LT(yesNo.find('j'), yesNo.rfind('n')) << yesNo;
}

TEST(Speech, VoiceNames)
{
    struct Case {
        const char* given;
        const char* taken;
    } cases[] = {
        {"en-us", "en-us"}, {"en-gb", "en-gb"}, {"En-GB", "en-gb"}, {"", "en-us"}, {"en", "en-us"}, {"en-gbx", "en-us"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NormalizeVoice(c.given), c.taken) << c.given;
}

TEST(Speech, CallersOnSeveralThreadsGetTheirOwnAnswers)
{
    // The engine has one state: requests from many threads at once must
    // still each get the answer to their own text and voice.
    const std::string us = Speech().Ipa("tomato", kVoiceEnUs);
    const std::string gb = Speech().Ipa("tomato", kVoiceEnGb);
    ASSERT_NE(us, gb);
    const double took = static_cast<double>(Speech().Synthesize("took").samples.size());
    std::vector<std::future<bool>> answers;
    for (int i = 0; i < 8; ++i) {
        answers.push_back(std::async(std::launch::async, [&, i] {
            const bool british = i % 2 == 1;
            return Speech().Ipa("tomato", british ? kVoiceEnGb : kVoiceEnUs) == (british ? gb : us) &&
                   std::abs(static_cast<double>(Speech().Synthesize("took").samples.size()) - took) < 0.05 * took;
        }));
    }
    for (auto& answer : answers)
        EXPECT_TRUE(answer.get());
}

TEST(Speech, PostedTasksRunInOrderAndMayAskTheEngine)
{
    std::promise<std::string> done;
    std::string order;
    Speech().Post([&](ISpeechEngine&) { order += '1'; });
    Speech().Post([&](ISpeechEngine& engine) {
        order += '2';
        // A task that asks the service runs at once instead of waiting for itself.
        done.set_value(order + ":" + Speech().Ipa("take") + ":" + engine.Ipa("take", kVoiceEnUs));
    });
    const std::string take = Speech().Ipa("take");
    EXPECT_EQ(done.get_future().get(), "12:" + take + ":" + take);
}

}  // namespace
