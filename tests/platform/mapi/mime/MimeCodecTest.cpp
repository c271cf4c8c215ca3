// Tests of the MIME codec: a table of Internet messages as they arrive (well-formed and not) with
// the properties each must give, and messages written and read back unchanged.
#include "mapi/mime/MimeCodec.h"

#include "mapi/MapiFlags.h"
#include "mapi/mime/MimeProps.h"
#include "mapi/mime/MimeReports.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>

namespace tlv::mapi::mime {
namespace {

using namespace postoffice;

// The bytes go through a vector and the string is built from its iterators, so zero bytes inside
// the data survive. Expected values that hold a zero byte must be given an explicit length too.
std::string Data(const SAttachmentImage& a)
{
    std::vector<BYTE> b = BagBinary(a.props, PR_ATTACH_DATA_BIN);
    return std::string(b.begin(), b.end());
}

// PR_HTML is a binary property, so it is read as bytes and not with BagString. The result is the
// markup in whatever charset it was stored in.
std::string Html(const SMessageImage& m)
{
    std::vector<BYTE> b = BagBinary(m.props, PR_HTML);
    return std::string(b.begin(), b.end());
}

// Builds a multipart/mixed message with n attachments and no text part, named p0.bin up to
// p(n-1).bin. The line break before each "--B" belongs to the boundary, so part 5 holds exactly
// "part 5" with nothing after it.
std::string ManyParts(int n)
{
    std::string s = "From: a@example.org\nSubject: many\nMIME-Version: 1.0\n"
                    "Content-Type: multipart/mixed; boundary=\"B\"\n\n";
    for (int i = 0; i < n; ++i)
        s += "--B\nContent-Type: application/octet-stream\nContent-Disposition: attachment; filename=\"p"
            + std::to_string(i) + ".bin\"\n\npart " + std::to_string(i) + "\n";
    return s + "--B--\n";
}

TEST(MimeCodec, InputsGiveTheirProperties)
{
    // Each row is one raw message and the check to run on what it decodes to. The checks return
    // void, so a failed ASSERT inside one ends that check alone and the loop below goes on to the
    // next row.
    struct Case {
        const char* name;
        std::string input;
        std::function<void(const SMessageImage&)> check;
    } cases[] = {
        { "plain text with a display name and date zone",
            "From: \"Ann Archer\" <ann@example.org>\nTo: Bob <bob@example.org>, cy@example.org\n"
            "Cc: Dee <dee@example.org>\nSubject: Plans\nDate: Wed, 01 Jan 2020 02:00:00 +0200\n"
            "Message-ID: <m1@example.org>\nIn-Reply-To: <m0@example.org>\n"
            "References: <r1@example.org>\n <m0@example.org>\n\nHello\nBob\n",
            [](const SMessageImage& m) {
                // No header field gives a class, so this is what an ordinary message gets by
                // default.
                EXPECT_EQ(BagString(m.props, PR_MESSAGE_CLASS), "IPM.Note");
                EXPECT_EQ(BagString(m.props, PR_SUBJECT), "Plans");
                EXPECT_EQ(BagString(m.props, PR_SENDER_NAME), "Ann Archer");
                EXPECT_EQ(BagString(m.props, PR_SENDER_EMAIL_ADDRESS), "ann@example.org");
                // The input has a From and no Sender, so the one address fills both the sender and
                // the represented sender.
                EXPECT_EQ(BagString(m.props, PR_SENT_REPRESENTING_EMAIL_ADDRESS), "ann@example.org");
                // The input uses bare LF, while MAPI text uses CRLF. The last line break is kept
                // here because no boundary follows to claim it.
                EXPECT_EQ(BagString(m.props, PR_BODY), "Hello\r\nBob\r\n");
                EXPECT_EQ(BagString(m.props, PR_INTERNET_MESSAGE_ID), "<m1@example.org>");
                EXPECT_EQ(BagString(m.props, PR_IN_REPLY_TO_ID), "<m0@example.org>");
                // The field is folded over two lines. Unfolding has to leave exactly one space
                // between the two ids.
                EXPECT_EQ(BagString(m.props, PR_INTERNET_REFERENCES), "<r1@example.org> <m0@example.org>");
                // 02:00 at +0200 is midnight UTC. As a FILETIME that is 132223104000000000 units
                // of 100 ns since 1601, which splits into the high and low words below.
                const SPropValue* t = m.props.Find(PR_CLIENT_SUBMIT_TIME);
                ASSERT_NE(t, nullptr);
                EXPECT_EQ(t->Value.ft.dwHighDateTime, 0x01D5C036u); // 1 Jan 2020 00:00:00 UTC
                EXPECT_EQ(t->Value.ft.dwLowDateTime, 0x69050000u);
                // Two addresses from To, then one from Cc. The checks below index by that order.
                ASSERT_EQ(m.recipients.size(), 3u);
                EXPECT_EQ(BagString(m.recipients[0], PR_DISPLAY_NAME), "Bob");
                // An address with no display name uses the address itself as its name.
                EXPECT_EQ(BagString(m.recipients[1], PR_DISPLAY_NAME), "cy@example.org");
                EXPECT_EQ(BagLong(m.recipients[2], PR_RECIPIENT_TYPE), static_cast<LONG>(MAPI_CC));
                EXPECT_EQ(BagString(m.recipients[2], PR_ADDRTYPE), "SMTP");
            } },
        { "multipart/mixed with a text and a binary attachment",
            "From: a@example.org\nSubject: mixed\nMIME-Version: 1.0\n"
            "Content-Type: multipart/mixed; boundary=\"xx\"\n\npreamble\n--xx\n"
            "Content-Type: text/plain; charset=utf-8\nContent-Transfer-Encoding: quoted-printable\n\n"
            "caf=C3=A9\n--xx\nContent-Type: image/png; name=\"dot.png\"\nContent-Transfer-Encoding: base64\n"
            "Content-Disposition: attachment; filename=\"dot.png\"\n\nAAECAwQ=\n--xx--\nepilogue\n",
            [](const SMessageImage& m) {
                // The exact match also shows that the preamble and epilogue are dropped, that C3
                // A9 is decoded as UTF-8, and that the line break before "--xx" is not part of the
                // body.
                EXPECT_EQ(BagString(m.props, PR_BODY), "café");
                ASSERT_EQ(m.attachments.size(), 1u);
                const SAttachmentImage& a = m.attachments[0];
                EXPECT_EQ(BagLong(a.props, PR_ATTACH_METHOD), static_cast<LONG>(ATTACH_BY_VALUE));
                EXPECT_EQ(BagString(a.props, PR_ATTACH_LONG_FILENAME), "dot.png");
                // The extension keeps its dot.
                EXPECT_EQ(BagString(a.props, PR_ATTACH_EXTENSION), ".png");
                EXPECT_EQ(BagString(a.props, PR_ATTACH_MIME_TAG), "image/png");
                // The base64 text decodes to the bytes 0 to 4. The explicit length 5 is needed
                // because the literal starts with a zero byte, which would otherwise give an empty
                // string.
                EXPECT_EQ(Data(a), std::string("\0\1\2\3\4", 5));
            } },
        { "multipart/alternative keeps both bodies",
            "From: a@example.org\nMIME-Version: 1.0\nContent-Type: multipart/alternative; boundary=a\n\n"
            "--a\nContent-Type: text/plain\n\nplain\n--a\nContent-Type: text/html\n\n<p>rich</p>\n--a--\n",
            [](const SMessageImage& m) {
                // Both versions are kept as properties of the one message, and neither may turn up
                // as an attachment.
                EXPECT_EQ(BagString(m.props, PR_BODY), "plain");
                EXPECT_EQ(Html(m), "<p>rich</p>");
                EXPECT_TRUE(m.attachments.empty());
            } },
        { "multipart/related: an HTML body and its inline image",
            "From: a@example.org\nMIME-Version: 1.0\nContent-Type: multipart/related; boundary=r\n\n"
            "--r\nContent-Type: text/html; charset=us-ascii\n\n<p>a&amp;b<br>c</p>\n--r\n"
            "Content-Type: image/gif\nContent-ID: <img1@x>\nContent-Transfer-Encoding: "
            "base64\n\nR0lGOA==\n--r--\n",
            [](const SMessageImage& m) {
                EXPECT_EQ(Html(m), "<p>a&amp;b<br>c</p>");
                // There is no plain text part, so the body is made from the HTML: "&amp;" becomes
                // "&", and both the <br> and the end of the paragraph become CRLF. The HTML itself
                // stays as it came, entity included.
                EXPECT_EQ(BagString(m.props, PR_BODY), "a&b\r\nc\r\n");
                ASSERT_EQ(m.attachments.size(), 1u);
                // The angle brackets are taken off a Content-ID, unlike PR_INTERNET_MESSAGE_ID,
                // which keeps them.
                EXPECT_EQ(BagString(m.attachments[0].props, PR_ATTACH_CONTENT_ID), "img1@x");
                EXPECT_EQ(Data(m.attachments[0]), "GIF8");
            } },
        { "nested message/rfc822 becomes an embedded message",
            "From: a@example.org\nSubject: Fwd\nMIME-Version: 1.0\nContent-Type: multipart/mixed; "
            "boundary=o\n\n"
            "--o\nContent-Type: text/plain\n\nsee below\n--o\nContent-Type: message/rfc822\n\n"
            "From: b@example.org\nSubject: Inner\nMIME-Version: 1.0\nContent-Type: multipart/mixed; "
            "boundary=i\n\n"
            "--i\nContent-Type: text/plain\n\ninner body\n--i\nContent-Type: text/plain\n"
            "Content-Disposition: attachment; filename=n.txt\n\nnote\n--i--\n--o--\n",
            [](const SMessageImage& m) {
                // The inner message has its own boundary and its own attachment. That attachment
                // must be found under the embedded message and must not be counted here.
                ASSERT_EQ(m.attachments.size(), 1u);
                const SAttachmentImage& a = m.attachments[0];
                EXPECT_EQ(BagLong(a.props, PR_ATTACH_METHOD), static_cast<LONG>(ATTACH_EMBEDDED_MSG));
                ASSERT_TRUE(a.embedded);
                EXPECT_EQ(BagString(a.embedded->props, PR_SUBJECT), "Inner");
                EXPECT_EQ(BagString(a.embedded->props, PR_BODY), "inner body");
                ASSERT_EQ(a.embedded->attachments.size(), 1u);
                // This part is text/plain like the body, but its Content-Disposition says
                // attachment, and that decides where it goes.
                EXPECT_EQ(Data(a.embedded->attachments[0]), "note");
            } },
        { "a missing closing boundary still gives the parts",
            "From: a@example.org\nMIME-Version: 1.0\nContent-Type: multipart/mixed; boundary=q\n\n"
            "--q\nContent-Type: text/plain\n\nbody\n--q\nContent-Type: application/octet-stream\n"
            "Content-Disposition: attachment; filename=cut.bin\n\nunterminated\n",
            [](const SMessageImage& m) {
                // The first part is ended by the next "--q" as usual. The second one is ended by
                // the end of the input, and it must still appear; its data is not compared.
                EXPECT_EQ(BagString(m.props, PR_BODY), "body");
                ASSERT_EQ(m.attachments.size(), 1u);
                EXPECT_EQ(BagString(m.attachments[0].props, PR_ATTACH_LONG_FILENAME), "cut.bin");
            } },
        { "a boundary that never appears leaves the preamble only",
            "From: a@example.org\nMIME-Version: 1.0\nContent-Type: multipart/mixed; boundary=zz\n\n"
            "just text\n--other\n",
            [](const SMessageImage& m) {
                // "--other" is not a delimiter of this message, so no part is ever opened. The
                // header must still be read; what becomes of the stray text is not checked.
                EXPECT_EQ(BagString(m.props, PR_SENDER_EMAIL_ADDRESS), "a@example.org");
                EXPECT_TRUE(m.attachments.empty());
            } },
        { "8-bit text without a charset is read as Western European",
            "From: a@example.org\nContent-Type: text/plain\nContent-Transfer-Encoding: 8bit\n\ncaf\xe9\n",
            [](const SMessageImage& m) { EXPECT_EQ(BagString(m.props, PR_BODY), "café\r\n"); } },
        { "8-bit UTF-8 without a charset stays UTF-8",
            "From: a@example.org\nContent-Type: text/plain\n\n\xc3\xa9t\xc3\xa9\n",
            [](const SMessageImage& m) { EXPECT_EQ(BagString(m.props, PR_BODY), "été\r\n"); } },
        { "a named charset is converted",
            "From: a@example.org\nContent-Type: text/plain; charset=iso-8859-7\n\n\xe1\n",
            [](const SMessageImage& m) { EXPECT_EQ(BagString(m.props, PR_BODY), "α\r\n"); } },
        { "encoded words in names and RFC 2231 file names",
            "From: =?UTF-8?Q?J=C3=BCrgen_M=C3=BCller?= <jm@example.org>\n"
            "To: =?ISO-8859-1?B?Suly9G1l?= <j@example.org>\nSubject: =?UTF-8?B?R3LDvMOfZQ==?=\n"
            "MIME-Version: 1.0\nContent-Type: multipart/mixed; boundary=e\n\n--e\n"
            "Content-Type: application/pdf\nContent-Disposition: attachment; "
            "filename*=UTF-8''%C3%A9t%C3%A9.pdf\n\n"
            "x\n--e--\n",
            [](const SMessageImage& m) {
                // In Q encoding an underscore stands for a space, so "J=C3=BCrgen_M=C3=BCller"
                // gives two words.
                EXPECT_EQ(BagString(m.props, PR_SENDER_NAME), "Jürgen Müller");
                EXPECT_EQ(BagString(m.props, PR_SUBJECT), "Grüße");
                ASSERT_EQ(m.recipients.size(), 1u);
                // The same kind of encoded word, but in base64 and ISO-8859-1: the byte E9 is é
                // and F4 is ô. Each encoded word has to be converted from the charset it names.
                EXPECT_EQ(BagString(m.recipients[0], PR_DISPLAY_NAME), "Jérôme");
                ASSERT_EQ(m.attachments.size(), 1u);
                // The filename* form holds a charset, an optional language and percent-encoded
                // bytes, parted by single quotes. The language is left out here, hence the two
                // quotes in a row.
                EXPECT_EQ(BagString(m.attachments[0].props, PR_ATTACH_LONG_FILENAME), "été.pdf");
            } },
        { "8-bit headers in UTF-8 and in Latin-1",
            "From: \xc3\x85sa <asa@example.org>\nSubject: Stra\xdf"
            "e\n\nx\n",
            [](const SMessageImage& m) {
                // Raw bytes in a header name no charset. C3 85 is valid UTF-8 and is read as Å.
                EXPECT_EQ(BagString(m.props, PR_SENDER_NAME), "Åsa");
                // A lone DF followed by "e" is not valid UTF-8, so it is read as Latin-1 and gives
                // ß. The input literal is split after \xdf because the "e" would otherwise be
                // taken as one more hex digit.
                EXPECT_EQ(BagString(m.props, PR_SUBJECT), "Straße");
            } },
        { "an attachment named ../../x keeps only its name",
            "From: a@example.org\nMIME-Version: 1.0\nContent-Type: multipart/mixed; boundary=t\n\n--t\n"
            "Content-Type: text/plain\nContent-Disposition: attachment; filename=\"../../x\"\n\nevil\n--t\n"
            "Content-Type: text/plain\nContent-Disposition: attachment; "
            "filename=\"..\\\\..\\\\win.ini\"\n\nw\n--t\n"
            "Content-Type: text/plain\nContent-Disposition: attachment; filename=\"..\"\n\nd\n--t--\n",
            [](const SMessageImage& m) {
                // Names from the network must not carry a path, since a client may save the file
                // under that name. All three parts are still kept, each with a usable name.
                ASSERT_EQ(m.attachments.size(), 3u);
                EXPECT_EQ(BagString(m.attachments[0].props, PR_ATTACH_LONG_FILENAME), "x");
                // The short name is cut in the same way as the long one.
                EXPECT_EQ(BagString(m.attachments[0].props, PR_ATTACH_FILENAME), "x");
                // After the C++ and the quoted-string escapes are undone, the name is
                // ..\..\win.ini. Backslashes therefore count as separators just like slashes,
                // whatever the platform.
                EXPECT_EQ(BagString(m.attachments[1].props, PR_ATTACH_LONG_FILENAME), "win.ini");
                // ".." leaves no file name at all once the path is removed, so a fixed name takes
                // its place.
                EXPECT_EQ(BagString(m.attachments[2].props, PR_ATTACH_LONG_FILENAME), "attachment");
            } },
        { "a 10,000-part message", ManyParts(10000),
            [](const SMessageImage& m) {
                // Names count from zero, so the last part is p9999.bin. Checking the last name and
                // one part from the middle shows that order and contents hold over the whole run.
                ASSERT_EQ(m.attachments.size(), 10000u);
                EXPECT_EQ(BagString(m.attachments[9999].props, PR_ATTACH_LONG_FILENAME), "p9999.bin");
                EXPECT_EQ(Data(m.attachments[4321]), "part 4321");
            } },
        { "X.400 fields as header fields",
            "From: a@example.org\nPriority: urgent\nImportance: Low\nSensitivity: company-confidential\n"
            "Expires: Thu, 02 Jan 2020 00:00:00 +0000\nReply-By: Fri, 03 Jan 2020 00:00:00 +0000\n"
            "Content-Return: prohibited\nGenerate-Delivery-Report:\nPrevent-NonDelivery-Report:\n"
            "Disposition-Notification-To: Ann <a@example.org>\n"
            "Disposition-Notification-Options: X-Dispositions=optional,deleted\n\nx\n",
            [](const SMessageImage& m) {
                EXPECT_EQ(BagLong(m.props, PR_PRIORITY), PRIO_URGENT);
                EXPECT_EQ(BagLong(m.props, PR_IMPORTANCE), IMPORTANCE_LOW);
                // The header value is matched as a whole word with its hyphen,
                // "company-confidential".
                EXPECT_EQ(
                    BagLong(m.props, PR_SENSITIVITY), static_cast<LONG>(SENSITIVITY_COMPANY_CONFIDENTIAL));
                // For the two dates it is checked that they are set, not what they hold.
                EXPECT_NE(m.props.Find(PR_EXPIRY_TIME), nullptr);
                EXPECT_NE(m.props.Find(PR_REPLY_TIME), nullptr);
                // The extra argument is the opposite of the expected value, so a property that was
                // never set cannot pass for false. The non-delivery check below does the same.
                EXPECT_FALSE(BagBool(m.props, PR_CONTENT_RETURN_REQUESTED, true));
                // Generate-Delivery-Report has an empty value in the input: the presence of the
                // field is the request.
                EXPECT_TRUE(BagBool(m.props, PR_ORIGINATOR_DELIVERY_REPORT_REQUESTED));
                EXPECT_FALSE(BagBool(m.props, PR_ORIGINATOR_NON_DELIVERY_REPORT_REQUESTED, true));
                // The options ask for "deleted" and do not list "displayed". The request therefore
                // sets the non-receipt flag and must leave the read receipt unset, even though
                // Disposition-Notification-To is there.
                EXPECT_EQ(m.props.Find(PR_READ_RECEIPT_REQUESTED), nullptr);
                EXPECT_TRUE(BagBool(m.props, PR_NON_RECEIPT_NOTIFICATION_REQUESTED));
                // The field is kept as written, name and address together.
                EXPECT_EQ(BagString(m.props, PR_TLV_RECEIPT_TO), "Ann <a@example.org>");
            } },
        { "unknown X.400 words are left unset",
            "From: a@example.org\nPriority: whenever\nImportance: 7\n\nx\n",
            [](const SMessageImage& m) {
                // Unset is different from a default value: a reader can still tell that the sender
                // gave nothing usable. "7" is refused because Importance is a word, not a number.
                EXPECT_EQ(m.props.Find(PR_PRIORITY), nullptr);
                EXPECT_EQ(m.props.Find(PR_IMPORTANCE), nullptr);
            } },
        { "a delivery status notification of a server becomes a non-delivery report",
            "From: MAILER-DAEMON@mx.example.org (Mail Delivery System)\nTo: ann@example.org\n"
            "Subject: Undelivered Mail Returned to Sender\nDate: Wed, 01 Jan 2020 00:00:00 "
            "+0000\nMIME-Version: 1.0\n"
            "Content-Type: multipart/report; report-type=delivery-status; boundary=d\n\n"
            "--d\nContent-Type: text/plain\n\nI'm sorry to have to inform you...\n"
            "--d\nContent-Type: message/delivery-status\n\nReporting-MTA: dns; mx.example.org\n"
            "Original-Envelope-Id: 0A0B0C\n\nFinal-Recipient: rfc822; nobody@example.org\nAction: failed\n"
            "Status: 5.1.1\nDiagnostic-Code: smtp; 550 5.1.1 <nobody@example.org>: User\n unknown\n\n"
            "--d\nContent-Type: text/rfc822-headers\n\nFrom: Ann <ann@example.org>\nSubject: Plans\n"
            "Message-ID: <orig@example.org>\nDate: Tue, 31 Dec 2019 23:00:00 +0000\n--d--\n",
            [](const SMessageImage& m) {
                // "Action: failed" is what makes this an NDR rather than a delivery report.
                EXPECT_EQ(BagString(m.props, PR_MESSAGE_CLASS), "REPORT.IPM.Note.NDR");
                // The subject is built from the returned message's subject with a prefix. The
                // notification's own "Undelivered Mail Returned to Sender" is not used. The
                // original subject comes from the text/rfc822-headers part.
                EXPECT_EQ(BagString(m.props, PR_SUBJECT), "Undeliverable: Plans");
                EXPECT_EQ(BagString(m.props, PR_ORIGINAL_SUBJECT), "Plans");
                // The report tag is the original Message-ID as raw bytes, angle brackets included.
                EXPECT_EQ(BagBinary(m.props, PR_REPORT_TAG),
                    (std::vector<BYTE> { '<', 'o', 'r', 'i', 'g', '@', 'e', 'x', 'a', 'm', 'p', 'l', 'e', '.',
                        'o', 'r', 'g', '>' }));
                // Original-Envelope-Id is read as hex digits, two to a byte: "0A0B0C" gives three
                // bytes.
                EXPECT_EQ(BagBinary(m.props, PR_CORRELATE_MTSID), (std::vector<BYTE> { 0x0A, 0x0B, 0x0C }));
                EXPECT_EQ(BagString(m.props, PR_ORIGINAL_SENDER_EMAIL_ADDRESS), "ann@example.org");
                // The two codes follow from "Status: 5.1.1", the status for an unknown mailbox
                // address.
                EXPECT_EQ(BagLong(m.props, PR_NDR_REASON_CODE), MAPI_REASON_TRANSFER_IMPOSSIBLE);
                EXPECT_EQ(BagLong(m.props, PR_NDR_DIAG_CODE), MAPI_DIAG_OR_NAME_UNRECOGNIZED);
                ASSERT_EQ(m.recipients.size(), 1u);
                // The address type before the semicolon, "rfc822", is dropped.
                EXPECT_EQ(BagString(m.recipients[0], PR_EMAIL_ADDRESS), "nobody@example.org");
                // The diagnostic text is folded after "User" in the input. It comes back on one
                // line, without the leading "smtp;".
                EXPECT_EQ(BagString(m.recipients[0], PR_SUPPLEMENTARY_INFO),
                    "550 5.1.1 <nobody@example.org>: User unknown");
            } },
        { "a disposition notification becomes a receipt report",
            "From: Bob <bob@example.org>\nTo: ann@example.org\nSubject: Read: Plans\nMIME-Version: 1.0\n"
            "Content-Type: multipart/report; report-type=disposition-notification; boundary=n\n\n"
            "--n\nContent-Type: text/plain\n\nYour message was displayed.\n"
            "--n\nContent-Type: message/disposition-notification\n\nReporting-UA: pc; Mailer\n"
            "Final-Recipient: rfc822; bob@example.org\nOriginal-Message-ID: <orig@example.org>\n"
            "Disposition: manual-action/MDN-sent-manually; displayed\n--n--\n",
            [](const SMessageImage& m) {
                // The disposition "displayed" selects the receipt class IPNRN.
                EXPECT_EQ(BagString(m.props, PR_MESSAGE_CLASS), "REPORT.IPM.Note.IPNRN");
                EXPECT_EQ(BagBinary(m.props, PR_REPORT_TAG).size(), 18u);
                ASSERT_EQ(m.recipients.size(), 1u);
                // Final-Recipient holds just an address. The name "Bob" appears nowhere but in the
                // From field, so it has to be taken from there.
                EXPECT_EQ(BagString(m.recipients[0], PR_DISPLAY_NAME), "Bob");
                EXPECT_EQ(BagString(m.props, PR_BODY), "Your message was displayed.");
            } },
        { "a report of a kind not known stays a plain message",
            "From: x@example.org\nMIME-Version: 1.0\n"
            "Content-Type: multipart/report; report-type=disposition-notification; boundary=n\n\n"
            "--n\nContent-Type: text/plain\n\ntext\n--n\nContent-Type: message/disposition-notification\n\n"
            "Disposition: manual-action/MDN-sent-manually; dispatched\n--n--\n",
            [](const SMessageImage& m) {
                // "dispatched" maps to no receipt class. Instead of guessing one, the decoder
                // falls back to an ordinary message and keeps the readable text part as its body.
                EXPECT_EQ(BagString(m.props, PR_MESSAGE_CLASS), "IPM.Note");
                EXPECT_EQ(BagString(m.props, PR_BODY), "text");
            } },
    };
    for (const Case& c : cases) {
        // Puts the row's name into every failure message, which the line number inside a shared
        // loop would not tell.
        SCOPED_TRACE(c.name);
        SMessageImage m;
        // Unlike an ASSERT inside a check, this one is in the test body: a row that fails to
        // decode ends the test, and later rows do not run.
        ASSERT_EQ(HrDecodeMime(c.input.data(), c.input.size(), m), S_OK);
        c.check(m);
    }
}

// Either outcome is accepted for input that is not a message: an error, or success without
// attachments. What matters is that decoding returns normally and invents no parts.
TEST(MimeCodec, NothingLikeAMessageIsRefusedOrReadEmpty)
{
    // The three zero bytes need their explicit length; without it the string would be empty and
    // repeat the first input.
    for (std::string input : { std::string(), std::string("\0\0\0", 3), std::string("no header here") }) {
        SMessageImage m;
        HRESULT hr = HrDecodeMime(input.data(), input.size(), m);
        if (SUCCEEDED(hr)) {
            EXPECT_TRUE(m.attachments.empty());
        }
    }
}

// Turns Unix seconds into a FILETIME. 11644473600 is the number of seconds from 1601 to 1970, and
// a second has ten million units of 100 ns. At(1577923200), 2 January 2020 at midnight UTC, gives
// the high word 0x01D5C0FF and the low word 0x936EC000.
FILETIME At(long long unixSeconds)
{
    unsigned long long t = static_cast<unsigned long long>(unixSeconds + 11644473600LL) * 10000000ULL;
    return FILETIME { static_cast<DWORD>(t), static_cast<DWORD>(t >> 32) };
}

// A message with everything the mapping carries, written and read back. Mail dates are whole
// seconds.
SMessageImage FullMessage()
{
    SMessageImage m;
    BagSetString(m.props, PR_MESSAGE_CLASS, "IPM.Note");
    BagSetString(m.props, PR_SUBJECT, "Grüße from the €uro zone");
    // A line with a single dot is special in SMTP, and a line that starts with "From " is special
    // in mbox files. Both must come back exactly, so any escaping on writing has to be undone on
    // reading.
    BagSetString(m.props, PR_BODY, "Line one\r\nZweite Zeile: äöü\r\n.\r\nFrom the start\r\n");
    BagSetString(m.props, PR_SENDER_NAME, "Ann Ärcher");
    BagSetString(m.props, PR_SENDER_ADDRTYPE, "SMTP");
    BagSetString(m.props, PR_SENDER_EMAIL_ADDRESS, "ann@example.org");
    // Same person as the sender above, so a single From field is enough to restore both sets of
    // properties.
    BagSetString(m.props, PR_SENT_REPRESENTING_NAME, "Ann Ärcher");
    BagSetString(m.props, PR_SENT_REPRESENTING_ADDRTYPE, "SMTP");
    BagSetString(m.props, PR_SENT_REPRESENTING_EMAIL_ADDRESS, "ann@example.org");
    BagSetTime(m.props, PR_CLIENT_SUBMIT_TIME, FILETIME { 0x69050000, 0x01D5C036 });
    BagSetString(m.props, PR_INTERNET_MESSAGE_ID, "<abc@example.org>");
    BagSetString(m.props, PR_IN_REPLY_TO_ID, "<prev@example.org>");
    BagSetString(m.props, PR_INTERNET_REFERENCES, "<first@example.org> <prev@example.org>");
    BagSetLong(m.props, PR_PRIORITY, PRIO_NONURGENT);
    BagSetLong(m.props, PR_IMPORTANCE, IMPORTANCE_HIGH);
    BagSetLong(m.props, PR_SENSITIVITY, static_cast<LONG>(SENSITIVITY_PRIVATE));
    BagSetTime(m.props, PR_EXPIRY_TIME, At(1577923200));
    BagSetTime(m.props, PR_REPLY_TIME, At(1578009600));
    BagSetBool(m.props, PR_CONTENT_RETURN_REQUESTED, true);
    BagSetBool(m.props, PR_ORIGINATOR_DELIVERY_REPORT_REQUESTED, true);
    // Set to false on purpose, not left out: the round trip looks for every property set here, so
    // a refusal has to be written as well.
    BagSetBool(m.props, PR_ORIGINATOR_NON_DELIVERY_REPORT_REQUESTED, false);
    BagSetBool(m.props, PR_READ_RECEIPT_REQUESTED, true);
    BagSetBool(m.props, PR_NON_RECEIPT_NOTIFICATION_REQUESTED, true);
    // The second name holds a comma, which also separates addresses in a list. If it were written
    // bare, the Cc field would read back as more than one recipient.
    struct {
        const char* name;
        const char* address;
        ULONG type;
    } recips[] = { { "Bob Brown", "bob@example.org", MAPI_TO }, { "Çelik, Cy", "cy@example.org", MAPI_CC },
        { "Dee", "dee@example.org", MAPI_BCC } };
    for (const auto& r : recips) {
        m.recipients.emplace_back();
        BagSetLong(m.recipients.back(), PR_RECIPIENT_TYPE, static_cast<LONG>(r.type));
        BagSetString(m.recipients.back(), PR_DISPLAY_NAME, r.name);
        BagSetString(m.recipients.back(), PR_ADDRTYPE, "SMTP");
        BagSetString(m.recipients.back(), PR_EMAIL_ADDRESS, r.address);
    }
    m.attachments.emplace_back();
    BagSetLong(m.attachments.back().props, PR_ATTACH_METHOD, ATTACH_BY_VALUE);
    BagSetString(m.attachments.back().props, PR_ATTACH_LONG_FILENAME, "Überblick über alles, 2020.bin");
    std::vector<BYTE> bytes;
    // Multiplying by 7 runs through all 256 byte values, and the shifted term moves the pattern by
    // one in each block of 256: byte 0 is 0, byte 256 is 1. Neighbouring blocks differ, so a lost
    // or swapped one shows up.
    for (int i = 0; i < 70000; ++i)
        bytes.push_back(static_cast<BYTE>(i * 7 + (i >> 8)));
    BagSetBinary(m.attachments.back().props, PR_ATTACH_DATA_BIN, bytes);
    m.attachments.emplace_back();
    BagSetLong(m.attachments.back().props, PR_ATTACH_METHOD, ATTACH_EMBEDDED_MSG);
    // The attachment owns its inner message through a unique_ptr. Images therefore cannot be
    // copied with "=", and CopyImage is used where a second one is needed.
    m.attachments.back().embedded = std::make_unique<SMessageImage>();
    BagSetString(m.attachments.back().embedded->props, PR_SUBJECT, "Inner");
    BagSetString(m.attachments.back().embedded->props, PR_BODY, "inner\r\n");
    return m;
}

TEST(MimeCodec, WrittenMessagesReadBackTheSame)
{
    SMessageImage m = FullMessage();
    std::string text;
    ASSERT_EQ(HrEncodeMime(m, text), S_OK);
    // Headers are 7-bit: the non-ASCII text went into encoded words and the file name into RFC 2231.
    std::string head = text.substr(0, text.find("\n\n"));
    // The loop variable must be unsigned. With a signed char, bytes from 0x80 up would be negative
    // and pass the comparison.
    for (unsigned char c : head)
        ASSERT_LT(c, 0x80) << head;
    EXPECT_NE(text.find("filename*="), std::string::npos) << text.substr(0, 3000);
    EXPECT_NE(text.find("Priority: non-urgent"), std::string::npos);
    EXPECT_NE(text.find("Sensitivity: Private"), std::string::npos);

    SMessageImage back;
    ASSERT_EQ(HrDecodeMime(text.data(), text.size(), back), S_OK);
    // The loop goes over the tags of the original, so a property that got lost fails the test,
    // while one that decoding adds does not.
    for (ULONG tag : m.props.Tags()) {
        SCOPED_TRACE(tag);
        const SPropValue* a = m.props.Find(tag);
        const SPropValue* b = back.props.Find(tag);
        // ASSERT rather than EXPECT, since b is dereferenced below. A type without a case in the
        // switch gets this presence check and nothing more.
        ASSERT_NE(b, nullptr);
        switch (PROP_TYPE(tag)) {
        case PT_STRING8:
            EXPECT_STREQ(a->Value.lpszA, b->Value.lpszA);
            break;
        case PT_LONG:
            EXPECT_EQ(a->Value.l, b->Value.l);
            break;
        case PT_BOOLEAN:
            // Any nonzero value means true, so the truth values are compared and not the raw
            // numbers.
            EXPECT_EQ(a->Value.b != 0, b->Value.b != 0);
            break;
        case PT_SYSTIME:
            EXPECT_EQ(a->Value.ft.dwLowDateTime, b->Value.ft.dwLowDateTime);
            EXPECT_EQ(a->Value.ft.dwHighDateTime, b->Value.ft.dwHighDateTime);
            break;
        }
    }
    // Without options the blind copy is written too, so all three recipients return, in the order
    // To, Cc, Bcc.
    ASSERT_EQ(back.recipients.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(
            BagString(back.recipients[i], PR_DISPLAY_NAME), BagString(m.recipients[i], PR_DISPLAY_NAME));
        EXPECT_EQ(
            BagString(back.recipients[i], PR_EMAIL_ADDRESS), BagString(m.recipients[i], PR_EMAIL_ADDRESS));
        EXPECT_EQ(
            BagLong(back.recipients[i], PR_RECIPIENT_TYPE), BagLong(m.recipients[i], PR_RECIPIENT_TYPE));
    }
    ASSERT_EQ(back.attachments.size(), 2u);
    EXPECT_EQ(
        BagString(back.attachments[0].props, PR_ATTACH_LONG_FILENAME), "Überblick über alles, 2020.bin");
    EXPECT_EQ(BagBinary(back.attachments[0].props, PR_ATTACH_DATA_BIN),
        BagBinary(m.attachments[0].props, PR_ATTACH_DATA_BIN));
    ASSERT_TRUE(back.attachments[1].embedded);
    // The body's own final line break survives, although the break in front of a boundary belongs
    // to the boundary. The writer has to keep the two apart.
    EXPECT_EQ(BagString(back.attachments[1].embedded->props, PR_BODY), "inner\r\n");

    // What a server is sent has no blind copies.
    SEncodeOptions options;
    options.bcc = SEncodeOptions::Bcc::Omit;
    // text still holds the first output, which names Dee, so this also relies on HrEncodeMime
    // replacing the string and not appending to it. The search covers the whole text, not just a
    // Bcc field.
    ASSERT_EQ(HrEncodeMime(m, text, options), S_OK);
    EXPECT_EQ(text.find("dee@example.org"), std::string::npos);
}

// 05:30 at +0530 is midnight UTC, and a FILETIME has no zone. The decoded image must therefore
// carry the offset separately; otherwise the date would be written as 00:00:00 +0000, the same
// instant but a different text.
TEST(MimeCodec, DateKeepsTheZoneItCameWith)
{
    std::string in = "From: a@example.org\nDate: Wed, 01 Jan 2020 05:30:00 +0530\n\nx\n";
    SMessageImage m;
    ASSERT_EQ(HrDecodeMime(in.data(), in.size(), m), S_OK);
    std::string out;
    ASSERT_EQ(HrEncodeMime(m, out), S_OK);
    EXPECT_NE(out.find("Date: Wed, 01 Jan 2020 05:30:00 +0530"), std::string::npos) << out;
}

TEST(MimeCodec, ReportsWrittenAsNotificationsReadBackAsReports)
{
    // Pairs each report class with the report-type it must be written as. Two classes share each
    // type, so the exact class has to be recovered from the fields inside the notification.
    struct Case {
        const char* cls;
        const char* reportType;
    } cases[] = {
        { "REPORT.IPM.Note.DR", "delivery-status" },
        { "REPORT.IPM.Note.NDR", "delivery-status" },
        { "REPORT.IPM.Note.IPNRN", "disposition-notification" },
        { "REPORT.IPM.Note.IPNNRN", "disposition-notification" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cls);
        SMessageImage r;
        BagSetString(r.props, PR_MESSAGE_CLASS, c.cls);
        BagSetString(r.props, PR_SUBJECT, "x");
        BagSetString(r.props, PR_ORIGINAL_SUBJECT, "Plans");
        BagSetString(r.props, PR_ORIGINAL_SENDER_NAME, "Ann");
        BagSetString(r.props, PR_ORIGINAL_SENDER_EMAIL_ADDRESS, "ann@example.org");
        std::string tag = "<orig@example.org>";
        BagSetBinary(r.props, PR_REPORT_TAG, std::vector<BYTE>(tag.begin(), tag.end()));
        // The last byte is not ASCII, so the id cannot be written into a header as plain text and
        // must be encoded.
        BagSetBinary(r.props, PR_CORRELATE_MTSID, { 1, 2, 0xFE });
        BagSetString(r.props, PR_SENDER_NAME, "Bob");
        BagSetString(r.props, PR_SENDER_EMAIL_ADDRESS, "bob@example.org");
        BagSetString(r.props, PR_BODY, "Your message\r\n");
        // This recipient is the one the report is about, not the one it goes to.
        r.recipients.emplace_back();
        BagSetString(r.recipients.back(), PR_DISPLAY_NAME, "Bob");
        BagSetString(r.recipients.back(), PR_EMAIL_ADDRESS, "bob@example.org");
        // Two diagnostics that share a status code keep their own numbers.
        BagSetLong(r.recipients.back(), PR_NDR_REASON_CODE, MAPI_REASON_TRANSFER_FAILED);
        BagSetLong(r.recipients.back(), PR_NDR_DIAG_CODE, MAPI_DIAG_OR_NAME_UNRECOGNIZED);
        std::string text;
        ASSERT_EQ(HrEncodeMime(r, text), S_OK);
        EXPECT_NE(text.find(std::string("report-type=") + c.reportType), std::string::npos) << text;
        // The report is addressed to the sender of the original message, taken from the
        // PR_ORIGINAL_SENDER properties and not from the recipient list, which holds Bob.
        EXPECT_NE(text.find("To: Ann <ann@example.org>"), std::string::npos) << text;
        SMessageImage back;
        ASSERT_EQ(HrDecodeMime(text.data(), text.size(), back), S_OK);
        EXPECT_EQ(BagString(back.props, PR_MESSAGE_CLASS), c.cls);
        EXPECT_EQ(BagString(back.props, PR_ORIGINAL_SUBJECT), "Plans");
        EXPECT_EQ(BagBinary(back.props, PR_REPORT_TAG), BagBinary(r.props, PR_REPORT_TAG));
        EXPECT_EQ(BagString(back.props, PR_BODY), "Your message\r\n");
        ASSERT_EQ(back.recipients.size(), 1u);
        EXPECT_EQ(BagString(back.recipients[0], PR_EMAIL_ADDRESS), "bob@example.org");
        // All four reports are given the codes and the correlation id, but their return is checked
        // for the NDR alone.
        if (std::string(c.cls).ends_with(".NDR")) {
            EXPECT_EQ(BagLong(back.recipients[0], PR_NDR_REASON_CODE), MAPI_REASON_TRANSFER_FAILED);
            EXPECT_EQ(BagLong(back.recipients[0], PR_NDR_DIAG_CODE), MAPI_DIAG_OR_NAME_UNRECOGNIZED);
            EXPECT_EQ(BagBinary(back.props, PR_CORRELATE_MTSID), (std::vector<BYTE> { 1, 2, 0xFE }));
        }
    }
}

// One notification may speak of several recipients with different outcomes, while a MAPI report
// has a single class. HrDecodeMail therefore fills a list of messages, where HrDecodeMime fills
// one.
TEST(MimeCodec, MixedOutcomesSplitIntoTwoReports)
{
    std::string in = "From: MAILER-DAEMON@mx.example.org\nSubject: status\nMIME-Version: 1.0\n"
                     "Content-Type: multipart/report; report-type=delivery-status; boundary=d\n\n"
                     "--d\nContent-Type: message/delivery-status\n\nReporting-MTA: dns; mx\n\n"
                     "Final-Recipient: rfc822; bob@example.org\nAction: delivered\nStatus: 2.0.0\n\n"
                     "Final-Recipient: rfc822; nobody@example.org\nAction: failed\nStatus: 5.2.2\n\n"
                     "Final-Recipient: rfc822; later@example.org\nAction: delayed\nStatus: 4.4.1\n"
                     "--d\nContent-Type: text/rfc822-headers\n\nSubject: Plans\nMessage-ID: <o@x>\n--d--\n";
    std::vector<SMessageImage> out;
    ASSERT_EQ(HrDecodeMail(in.data(), in.size(), out), S_OK);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(BagString(out[0].props, PR_MESSAGE_CLASS), "REPORT.IPM.Note.DR");
    // Each report gets the prefix that fits its own class, followed by the original subject.
    EXPECT_EQ(BagString(out[0].props, PR_SUBJECT), "Delivered: Plans");
    ASSERT_EQ(out[0].recipients.size(), 1u);
    EXPECT_EQ(BagString(out[0].recipients[0], PR_EMAIL_ADDRESS), "bob@example.org");
    EXPECT_EQ(BagString(out[1].props, PR_MESSAGE_CLASS), "REPORT.IPM.Note.NDR");
    ASSERT_EQ(out[1].recipients.size(), 1u);
    EXPECT_EQ(BagString(out[1].recipients[0], PR_EMAIL_ADDRESS), "nobody@example.org");
    // "Status: 5.2.2" gives this code, and it is found on the report itself as well as being a
    // matter of one recipient.
    EXPECT_EQ(BagLong(out[1].props, PR_NDR_DIAG_CODE), MAPI_DIAG_RECIPIENT_UNAVAILABLE);
}

// A file attached by reference, also inside an embedded message, is read into the message before
// it is written out (export and sending share this), and one that cannot be read stops it.
TEST(MimeCodec, FilesAttachedByReferenceAreWrittenWholeOrNotAtAll)
{
    // The process id keeps test runs at the same time from sharing, and deleting, one directory.
    const std::string dir = ::testing::TempDir() + "/byref-" + std::to_string(::getpid());
    std::filesystem::create_directories(dir);
    const std::string path = dir + "/Plan.bin";
    std::string bytes(300000, '\0');
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i * 7 + 3);
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // anything reads the file. Binary mode keeps the bytes as they are.
    std::ofstream(path, std::ios::binary) << bytes;

    // Sets just the method and the path, with no file name. The name that is sent must therefore
    // be worked out from the path.
    auto byRef = [](const std::string& file) {
        SAttachmentImage a;
        BagSetLong(a.props, PR_ATTACH_METHOD, ATTACH_BY_REFERENCE);
        BagSetString(a.props, PR_ATTACH_PATHNAME, file);
        return a;
    };
    SMessageImage m;
    BagSetString(m.props, PR_SUBJECT, "outer");
    m.attachments.push_back(byRef(path));
    SAttachmentImage inner;
    BagSetLong(inner.props, PR_ATTACH_METHOD, ATTACH_EMBEDDED_MSG);
    inner.embedded = std::make_unique<SMessageImage>();
    BagSetString(inner.embedded->props, PR_SUBJECT, "inner");
    inner.embedded->attachments.push_back(byRef(path));
    // Moved, because the inner message is held by a unique_ptr and cannot be copied.
    m.attachments.push_back(std::move(inner));

    SMessageImage missing;
    // The copy is made while m still refers to its files. It has to be deep: if the inner message
    // were shared, the path changed on the next line would also break the read of m further down.
    ASSERT_EQ(CopyImage(m, missing), S_OK);
    BagSetString(missing.attachments[1].embedded->attachments[0].props, PR_ATTACH_PATHNAME, dir + "/gone");
    std::string why;
    // The outer file can be read and just the one inside the embedded message is gone, so the
    // error has to travel up from the inner level. The text in why must name the path that failed.
    EXPECT_EQ(HrReadAttachedFiles(missing, why), MAPI_E_NOT_FOUND);
    EXPECT_NE(why.find(dir + "/gone"), std::string::npos) << why;

    // This has to come before encoding: it brings the file contents into the image, at both
    // levels.
    ASSERT_EQ(HrReadAttachedFiles(m, why), S_OK) << why;
    std::string text;
    ASSERT_EQ(HrEncodeMime(m, text), S_OK);
    SMessageImage back;
    ASSERT_EQ(HrDecodeMime(text.data(), text.size(), back), S_OK);
    ASSERT_EQ(back.attachments.size(), 2u);
    EXPECT_EQ(Data(back.attachments[0]), bytes);
    // "Plan.bin" is the last part of the path; no file name was set on the attachment.
    EXPECT_EQ(BagString(back.attachments[0].props, PR_ATTACH_LONG_FILENAME), "Plan.bin");
    ASSERT_TRUE(back.attachments[1].embedded);
    ASSERT_EQ(back.attachments[1].embedded->attachments.size(), 1u);
    EXPECT_EQ(Data(back.attachments[1].embedded->attachments[0]), bytes);
    // The directory was given in the path property alone, so finding it in the output would mean
    // that a local path had been sent to the recipient.
    EXPECT_EQ(text.find(dir), std::string::npos) << "the sender's path went out";
    std::filesystem::remove_all(dir);
}

} // namespace
} // namespace tlv::mapi::mime
