// Full-text search of a message store. A table restriction searches with RES_CONTENT on
// PR_TLV_SEARCH: its value is a query in the words a user types, and any contents table can carry
// it (alone, or AND-ed with other restrictions). The query language:
//   word        messages holding a word that starts with it ("invoi" finds "invoice"; a trailing
//               * says the same); several words must all be present, anywhere in the message.
//               A word of a single letter or digit finds only that word.
//   "a phrase"  the words in this order, next to each other (an unclosed quote runs to the end and
//               its last word is a prefix)
//   from:x      x in the sender's name or address; to:x in a recipient's; subject:x in the subject
//               (x a word or a quoted phrase)
// Nothing else has a meaning: other punctuation separates words, as it does in the indexed text,
// and letters compare without case or accents. The text searched is the subject, the plain-text
// body, the sender's and recipients' names and addresses, and the attachments' file names. The
// fuzzy level is ignored. An empty query (or one of punctuation only) matches every message.
//
// A store that has no index yet (one written before the index existed) builds it in the
// background when it is opened; a restriction with a search fails with MAPI_E_BUSY until then.
// PR_TLV_SEARCH_PROGRESS on the message store tells how far the build is.
#pragma once

#include "mapi/PropTags.h"

#define PR_TLV_SEARCH PROP_TAG(PT_TSTRING, 0x6720)

// On the message store: the percentage of the search index built, 100 when searches can run; -1
// when the SQLite library lacks full-text search (FTS5), so searches fail with MAPI_E_NO_SUPPORT.
#define PR_TLV_SEARCH_PROGRESS PROP_TAG(PT_LONG, 0x6721)
