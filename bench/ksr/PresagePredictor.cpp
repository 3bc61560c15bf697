// SPDX-License-Identifier: Apache-2.0
// Presage behind the bench's predictor interface. Compiled with exceptions:
// Presage reports its failures by throwing.
#include "PresagePredictor.h"

#include <stdio.h>

#include <presage.h>

#include <vector>

#include "text/Utf8.h"

namespace kestarinconime {

namespace {

// Feeds typed and committed words to Presage as one UTF-8 past string and returns its predictions
// as letters. The factory writes an XML configuration, then builds a predictor and starts Presage
// from it; a failed start yields null, so the other methods can count on a live Presage object.
// Key presses edit the current word, a commit moves a word into the history, and each request for
// suggestions joins the two into the string that Presage reads back through its callback.
const unsigned kTheh = 0x062B;
const unsigned kStandIn = 0x0698;

// The text Presage reads: the recent words and the letters typed.
class PastText : public PresageCallback {
 public:
  std::string past;
  std::string get_past_stream() const override { return past; }
  std::string get_future_stream() const override { return std::string(); }
};

class Predictor : public KeystrokePredictor {
 public:
  Predictor() : presage(nullptr) {}
  ~Predictor() override { delete presage; }

  bool start(const std::string& config) {
    try {
      // Presage gets the address of the text member, so that member must outlive it; the
      // destructor deletes Presage before the members go. If the constructor throws, the pointer
      // stays null and deleting it does nothing.
      presage = new Presage(&text, config);
    } catch (PresageException& e) {
      fprintf(stderr, "presage: %s\n", e.what());
      return false;
    } catch (...) {
      fprintf(stderr, "presage: cannot start\n");
      return false;
    }
    return true;
  }

  void shown(int maxShown, std::vector<Letters>* words, std::vector<int>* sources) override {
    // Must be set before predict(), which pulls the text through the callback. With no letters
    // typed it ends in the space left by the last commit, so Presage predicts a whole next word.
    text.past = history + presageForm(typed) ;
    std::vector<std::string> predicted;
    try {
      predicted = presage->predict();
    } catch (...) {
      return;
    }
    // Words already in the list count towards the limit: with maxShown 3 and two present, one is
    // added.
    for (size_t i = 0; i < predicted.size() && static_cast<int>(words->size()) < maxShown; i++) {
      Letters letters;
      const std::string& w = predicted[i];
      size_t pos = 0;
      while (pos < w.size()) {
        unsigned c = decodeUtf8(w.data(), w.size(), &pos);
        letters.push_back(c == kStandIn ? kTheh : c);
      }
      words->push_back(letters);
      // Keeps sources in step with words, one entry per word.
      sources->push_back(0);
    }
  }
  void press(unsigned letter) override { typed.push_back(letter); }
  void backspace() override {
    if (!typed.empty()) typed.pop_back();
  }
  void commit(const Letters& word, bool sentenceEnd) override {
    history += presageForm(word);
    history += sentenceEnd ? ". " : " ";
    // The recency predictor reads this far back; more only costs time.
    if (history.size() > 4000) {
      // Cutting 1000 bytes or more at a time keeps trims rare: at 4001 bytes the search starts at
      // 1001, and a space there leaves 2999. A space byte never lies inside a UTF-8 sequence, so
      // no letter is split.
      size_t cut = history.find(' ', history.size() - 3000);
      if (cut != std::string::npos) history.erase(0, cut + 1);
    }
    typed.clear();
  }

 private:
  PastText text;
  Presage* presage;
  std::string history;
  Letters typed;
};

}  // namespace

std::string presageForm(const Letters& letters) {
  std::string out;
  for (unsigned c : letters) appendUtf8(c == kTheh ? kStandIn : c, &out);
  return out;
}

KeystrokePredictor* newPresagePredictor(const std::string& database, bool recency,
                                        const std::string& configPath) {
  FILE* f = fopen(configPath.c_str(), "w");
  if (f == nullptr) {
    fprintf(stderr, "presage: cannot write %s\n", configPath.c_str());
    return nullptr;
  }
  fprintf(
      f,
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\" ?>\n"
      "<Presage>\n"
      " <PredictorRegistry><LOGGER>ERROR</LOGGER><PREDICTORS>NgramPredictor%s</PREDICTORS>"
      "</PredictorRegistry>\n"
      " <ContextTracker><LOGGER>ERROR</LOGGER><SLIDING_WINDOW_SIZE>80</SLIDING_WINDOW_SIZE>"
      "<LOWERCASE_MODE>yes</LOWERCASE_MODE><ONLINE_LEARNING>no</ONLINE_LEARNING>"
      "</ContextTracker>\n"
      " <Selector><LOGGER>ERROR</LOGGER><SUGGESTIONS>3</SUGGESTIONS>"
      "<REPEAT_SUGGESTIONS>yes</REPEAT_SUGGESTIONS>"
      "<GREEDY_SUGGESTION_THRESHOLD>0</GREEDY_SUGGESTION_THRESHOLD></Selector>\n"
      " <PredictorActivator><LOGGER>ERROR</LOGGER><PREDICT_TIME>1000</PREDICT_TIME>"
      "<MAX_PARTIAL_PREDICTION_SIZE>60</MAX_PARTIAL_PREDICTION_SIZE>"
      "<COMBINATION_POLICY>Meritocracy</COMBINATION_POLICY></PredictorActivator>\n"
      " <ProfileManager><LOGGER>ERROR</LOGGER><AUTOPERSIST>false</AUTOPERSIST></ProfileManager>\n"
      " <Predictors>\n"
      "  <NgramPredictor><PREDICTOR>SmoothedNgramPredictor</PREDICTOR><LOGGER>ERROR</LOGGER>"
      "<DBFILENAME>%s</DBFILENAME><DELTAS>0.01 0.1 0.89</DELTAS><LEARN>false</LEARN>"
      "<DatabaseConnector><LOGGER>ERROR</LOGGER></DatabaseConnector></NgramPredictor>\n"
      "  <RecencyPredictor><PREDICTOR>RecencyPredictor</PREDICTOR><LOGGER>ERROR</LOGGER>"
      "<LAMBDA>1</LAMBDA><N_0>1</N_0><CUTOFF_THRESHOLD>20</CUTOFF_THRESHOLD></RecencyPredictor>\n"
      " </Predictors>\n"
      "</Presage>\n",
      recency ? " RecencyPredictor" : "", database.c_str());
  // Closing flushes the configuration to disk, which must happen before start() has Presage read
  // the same path.
  fclose(f);
  Predictor* p = new Predictor();
  if (!p->start(configPath)) {
    delete p;
    return nullptr;
  }
  return p;
}

}  // namespace kestarinconime
