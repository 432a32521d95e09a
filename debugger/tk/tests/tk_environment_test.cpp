// The environment and search-path set requests, the environment details and
// the representation types of a language.
#include "tk_mutation.hpp"
#include "tk_private.hpp"
#include "tk_test_support.hpp"

using namespace tk_test;

namespace {

struct EnvironmentStarted : Session {
  explicit EnvironmentStarted(const std::vector<std::string> &path = {}) {
    open();
    initialize({"Source"}, 6, path);
  }
};

// A set reply: the error word, then COUNT texts that follow each other.
Bytes set_reply(uint32_t code, uint32_t error, const std::vector<std::string> &texts) {
  Packet body;
  body.u32(error).u32(uint32_t(texts.size())).u32(texts.empty() ? 0 : 36);
  for (const std::string &t : texts)
    body.text(t);
  return reply(code, 0, 0, body.bytes);
}

std::vector<std::string> list(uint32_t count, char **texts) {
  std::vector<std::string> out;
  for (uint32_t i = 0; i < count; ++i)
    out.emplace_back(texts[i] != nullptr ? texts[i] : "(null)");
  return out;
}

using Texts = std::vector<std::string>;

TEST(TkEnvironment, SetRequestAndItsReplies) {
  EnvironmentStarted s;
  const char *entries[] = {"A=1", "B=2"};
  s.fake.push(set_reply(223, 3, {}));
  ASSERT_EQ(dbd_environment_set(0, 1, 2, entries), 0);
  ASSERT_EQ(s.complete(1), 0);
  EXPECT_EQ(hex(s.fake.last_request()),
            "00 00 00 DF 00 00 00 1A 00 00 00 02 00 00 00 10 00 03 41 3D 31 00 03 42 3D 32");
  uint32_t error = 0, count = 9;
  char **texts = nullptr;
  ASSERT_EQ(dbs_environment_set_error(0, &error), 0);
  EXPECT_EQ(error, 3u);
  ASSERT_EQ(dbs_environment_get_currents(0, &count, &texts), 0);
  EXPECT_EQ(count, 0u) << "a refused set keeps the current entries";

  s.fake.push(set_reply(223, 0, {"X=1", "Y=2"}));
  ASSERT_EQ(dbd_environment_set(0, 2, 2, entries), 0);
  ASSERT_EQ(s.complete(2), 0);
  ASSERT_EQ(dbs_environment_set_error(0, &error), 0);
  EXPECT_EQ(error, 0u);
  ASSERT_EQ(dbs_environment_get_currents(0, &count, &texts), 0);
  EXPECT_EQ(list(count, texts), (Texts{"X=1", "Y=2"}));
  ASSERT_EQ(dbs_environment_get_defaults(0, &count, &texts), 0);
  EXPECT_EQ(count, 0u) << "the defaults keep their own count";
}

TEST(TkEnvironment, FilepathSetFillsTheSearchPath) {
  EnvironmentStarted s({"C:\\SRC"});
  const char *entries[] = {"D:\\A", "", "E:\\B"};
  s.fake.push(set_reply(224, 0, {"D:\\A", "E:\\B"}));
  ASSERT_EQ(dbd_filepath_set(0, 1, 3, entries), 0);
  ASSERT_EQ(s.complete(1), 0);
  const Bytes r = s.fake.last_request();
  EXPECT_EQ(get_u32(r, 0), 224u);
  EXPECT_EQ(get_u32(r, 4), 28u) << "the empty text counts but is not written";
  EXPECT_EQ(get_u32(r, 8), 3u);
  EXPECT_EQ(get_u32(r, 12), 16u);
  uint32_t count = 0;
  char **texts = nullptr;
  ASSERT_EQ(dbs_filepath_get_current(0, &count, &texts), 0);
  EXPECT_EQ(list(count, texts), (Texts{"D:\\A", "E:\\B"}));
  ASSERT_EQ(dbs_filepath_get_defaults(0, &count, &texts), 0);
  EXPECT_EQ(list(count, texts), (Texts{"C:\\SRC"}));
  s.fake.push(set_reply(224, 5, {}));
  ASSERT_EQ(dbd_filepath_set(0, 2, 1, entries), 0);
  ASSERT_EQ(s.complete(2), 0);
  uint32_t error = 0;
  ASSERT_EQ(dbs_filepath_set_error(0, &error), 0);
  EXPECT_EQ(error, 5u);
  ASSERT_EQ(dbs_filepath_get_current(0, &count, &texts), 0);
  EXPECT_EQ(count, 2u);
}

Bytes environment_details_reply(const std::vector<std::string> &texts) {
  Packet body;
  body.u32(uint32_t(texts.size())).u32(32);
  for (const std::string &t : texts)
    body.text(t);
  return reply(222, 0, 0, body.bytes);
}

TEST(TkEnvironment, DetailsAreDecodedOnce) {
  EnvironmentStarted s;
  uint32_t count = 0, held = 9;
  char **texts = nullptr;
  EXPECT_EQ(dbs_environment_details_sync(0, &count, &texts), 99) << "nothing held";
  s.fake.push(environment_details_reply({"PATH=/bin", "HOME=/"}));
  ASSERT_EQ(dbd_environment_details_get(0, 1), 0);
  ASSERT_EQ(s.complete(1), 0);
  EXPECT_EQ(hex(s.fake.last_request()), "00 00 00 DE 00 00 00 08");
  ASSERT_EQ(dbs_environment_details_intk(0, &held), 0);
  EXPECT_EQ(held, 0u);
  ASSERT_EQ(dbs_environment_details_sync(0, &count, &texts), 0);
  EXPECT_EQ(list(count, texts), (Texts{"PATH=/bin", "HOME=/"}));
  ASSERT_EQ(dbs_environment_details_intk(0, &held), 0);
  EXPECT_EQ(held, 1u);
  s.fake.push(environment_details_reply({"OTHER=1"}));
  ASSERT_EQ(dbd_environment_details_get(0, 2), 0);
  ASSERT_EQ(s.complete(2), 0);
  ASSERT_EQ(dbs_environment_details_sync(0, &count, &texts), 0);
  EXPECT_EQ(list(count, texts), (Texts{"PATH=/bin", "HOME=/"}));
}

TEST(TkEnvironment, DetailsWithACountPastTheReply) {
  EnvironmentStarted s;
  Bytes bad = environment_details_reply({"A=1"});
  bad[24] = 0x40; // about a billion texts
  s.fake.push(bad);
  ASSERT_EQ(dbd_environment_details_get(0, 1), 0);
  ASSERT_EQ(s.complete(1), 0);
  uint32_t count = 9;
  char **texts = nullptr;
  EXPECT_EQ(dbs_environment_details_sync(0, &count, &texts), 21);
}

// ---- Representation types -------------------------------------------------

struct Type_Item {
  uint32_t index;
  std::string name;
  uint32_t default_rep;
  std::vector<uint32_t> reps;
};

Bytes types_reply(const std::vector<Type_Item> &types) {
  Packet p;
  p.u32(209).u32(0).u32(0).u32(0).u32(0).u32(0);
  const uint32_t n = uint32_t(types.size());
  p.u32(n);
  std::vector<uint32_t> bases;
  uint32_t at = 28 + (n > 1 ? 4 * n : 0);
  for (uint32_t i = 0; i < n; ++i) {
    bases.push_back(at);
    if (n > 1)
      p.u32(at);
    at += 20;
  }
  for (const Type_Item &t : types)
    p.u32(t.index).u32(0).u32(uint32_t(t.reps.size())).u32(t.default_rep).u32(0);
  for (uint32_t i = 0; i < n; ++i) {
    p.set_u32(bases[i] + 4, p.size());
    p.text(types[i].name);
    p.set_u32(bases[i] + 16, p.size());
    for (uint32_t r : types[i].reps)
      p.u32(r);
  }
  p.set_u32(20, p.size());
  return p.bytes;
}

struct Languages : EnvironmentStarted {
  Languages() {
    tk_connection *context = nullptr;
    dbp *data = nullptr;
    EXPECT_EQ(dbpcheck(0, &context, &data), 0);
    EXPECT_EQ(append_language_entry(data, 5, "C"), 0);
    EXPECT_EQ(append_language_entry(data, 6, "COBOL"), 0);
  }
  void fetch(uint16_t token, uint32_t language, const Bytes &answer) {
    fake.push(answer);
    uint32_t count = 0;
    uint32_t *indices = nullptr;
    ASSERT_EQ(dbd_mon_get_types_and_reps(0, token, language, &count, &indices), 0);
    ASSERT_EQ(complete(token), 0);
  }
};

TEST(TkTypes, OneTypeAndThreeTypes) {
  Languages s;
  s.fetch(1, 5, types_reply({{7, "int", 1, {3, 4}}}));
  EXPECT_EQ(hex(s.fake.last_request()), "00 00 00 D1 00 00 00 0C 00 00 00 05");
  uint32_t count = 0;
  uint32_t *indices = nullptr;
  ASSERT_EQ(dbs_mon_get_types_and_reps_info(0, 5, &count, &indices), 0);
  ASSERT_EQ(count, 1u);
  EXPECT_EQ(indices[0], 7u);
  uint32_t *reps = nullptr;
  ASSERT_EQ(dbs_mon_get_reps_for_type(0, 5, 7, &count, &reps), 0);
  ASSERT_EQ(count, 2u);
  EXPECT_EQ(reps[0], 3u);
  EXPECT_EQ(reps[1], 4u);
  const char *name = nullptr;
  ASSERT_EQ(dbs_mon_get_name_for_type(0, 5, 7, &name), 0);
  EXPECT_STREQ(name, "int");
  uint32_t rep = 0;
  ASSERT_EQ(dbs_get_dflt_rep_for_type(0, 5, 7, &rep), 0);
  EXPECT_EQ(rep, 1u);
  EXPECT_EQ(dbs_get_dflt_rep_for_type(0, 5, 8, &rep), 236);
  EXPECT_EQ(dbs_get_dflt_rep_for_type(0, 4, 7, &rep), 235);
  EXPECT_EQ(dbs_get_dflt_rep_for_type(1, 5, 7, &rep), 125);

  s.fetch(2, 6,
          types_reply({{1, "PIC 9", 0, {1}}, {2, "PIC X", 0, {}}, {3, "COMP", 2, {1, 2, 5}}}));
  ASSERT_EQ(dbs_mon_get_types_and_reps_info(0, 6, &count, &indices), 0);
  ASSERT_EQ(count, 3u);
  EXPECT_EQ(indices[2], 3u);
  ASSERT_EQ(dbs_mon_get_name_for_type(0, 6, 2, &name), 0);
  EXPECT_STREQ(name, "PIC X");
  ASSERT_EQ(dbs_mon_get_reps_for_type(0, 6, 3, &count, &reps), 0);
  ASSERT_EQ(count, 3u);
  EXPECT_EQ(reps[2], 5u);
  // Held types answer at once: nothing is sent.
  const uint32_t sent = s.fake.request_count();
  ASSERT_EQ(dbd_mon_get_types_and_reps(0, 3, 6, &count, &indices), 0);
  EXPECT_EQ(count, 3u);
  EXPECT_EQ(s.fake.request_count(), sent);
  EXPECT_EQ(dbd_mon_get_types_and_reps(0, 4, 9, &count, &indices), 235);
}

TEST(TkTypes, SetRepForType) {
  Languages s;
  s.fetch(1, 5, types_reply({{7, "int", 1, {3, 4}}}));
  uint32_t count = 0;
  uint32_t *indices = nullptr;
  ASSERT_EQ(dbs_mon_get_types_and_reps_info(0, 5, &count, &indices), 0);
  s.fake.push(reply(210, 0, 0));
  ASSERT_EQ(dbd_mon_set_rep_for_type(0, 2, 5, 7, 0), 0);
  ASSERT_EQ(s.complete(2), 0);
  EXPECT_EQ(hex(s.fake.last_request()),
            "00 00 00 D2 00 00 00 14 00 00 00 05 00 00 00 07 00 00 00 00");
  uint32_t rep = 9;
  ASSERT_EQ(dbs_get_dflt_rep_for_type(0, 5, 7, &rep), 0);
  EXPECT_EQ(rep, 0u);
  const uint32_t sent = s.fake.request_count();
  s.fake.push(reply(210, 0, 0));
  ASSERT_EQ(dbd_mon_set_rep_for_type(0, 3, 5, 99, 1), 0);
  EXPECT_EQ(s.complete(3), 236);
  EXPECT_EQ(s.fake.request_count(), sent + 1) << "sent before the type is looked up";
}

TEST(TkTypes, AHeldReplyOfAnotherRequestIsKept) {
  Languages s;
  uint32_t count = 77;
  uint32_t *indices = nullptr;
  ASSERT_EQ(dbs_mon_get_types_and_reps_info(0, 5, &count, &indices), 0);
  EXPECT_EQ(count, 0u) << "nothing held: what the entry holds";
  s.fake.push(environment_details_reply({"A=1"}));
  ASSERT_EQ(dbd_environment_details_get(0, 1), 0);
  ASSERT_EQ(s.complete(1), 0);
  EXPECT_EQ(dbs_mon_get_types_and_reps_info(0, 5, &count, &indices), 99);
  char **texts = nullptr;
  ASSERT_EQ(dbs_environment_details_sync(0, &count, &texts), 0) << "still held";
  EXPECT_EQ(count, 1u);
}

TEST(TkTypes, CloseFreesTypesAndEveryTextArray) {
  Languages s;
  s.fetch(1, 5, types_reply({{7, "int", 1, {3, 4}}, {8, "char", 0, {1}}}));
  uint32_t count = 0;
  uint32_t *indices = nullptr;
  ASSERT_EQ(dbs_mon_get_types_and_reps_info(0, 5, &count, &indices), 0);
  const char *entries[] = {"A=1"};
  s.fake.push(set_reply(223, 0, {"A=1", "B=2", "C=3"}));
  ASSERT_EQ(dbd_environment_set(0, 2, 1, entries), 0);
  ASSERT_EQ(s.complete(2), 0);
  s.fake.push(set_reply(224, 0, {"D:\\"}));
  ASSERT_EQ(dbd_filepath_set(0, 3, 1, entries), 0);
  ASSERT_EQ(s.complete(3), 0);
  s.fake.push(environment_details_reply({"X=1", "Y=2"}));
  ASSERT_EQ(dbd_environment_details_get(0, 4), 0);
  ASSERT_EQ(s.complete(4), 0);
  char **texts = nullptr;
  ASSERT_EQ(dbs_environment_details_sync(0, &count, &texts), 0);
  s.stop_toolkit();
}

TEST(TkTypes, SeededMutationsRunClean) {
  Languages s;
  mutations(types_reply({{1, "PIC 9", 0, {1}}, {2, "PIC X", 0, {}}, {3, "COMP", 2, {1, 2, 5}}}), 24,
            10000, 43, [&](const Bytes &reply) {
              hold(reply);
              uint32_t count = 0;
              uint32_t *indices = nullptr;
              dbs_mon_get_types_and_reps_info(0, 6, &count, &indices);
            });
  mutations(environment_details_reply({"PATH=/bin", "HOME=/"}), 24, 10000, 44,
            [&](const Bytes &reply) {
              hold(reply);
              toolkit_data()->env_details_held = 0;
              uint32_t count = 0;
              char **texts = nullptr;
              dbs_environment_details_sync(0, &count, &texts);
            });
}

TEST(TkTypes, ARepresentationCountPastTheReply) {
  Languages s;
  Bytes bad = types_reply({{7, "int", 1, {3, 4}}});
  bad[28 + 8] = 0x7F; // r
  s.fetch(1, 5, bad);
  uint32_t count = 0;
  uint32_t *indices = nullptr;
  EXPECT_EQ(dbs_mon_get_types_and_reps_info(0, 5, &count, &indices), 21);
}

} // namespace
