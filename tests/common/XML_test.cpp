#include "common/XML.h"

#include <gtest/gtest.h>

#include <functional>

#include "rtl/Exception.h"

namespace imp::xml {
namespace {

// The tree as one line: name(kind children...) with V for values and I for elements.
std::string Dump(const TXMLNode* n) {
  if (n == nullptr) return "nil";
  std::string out = n->text + (n->NodeType == ndIdent ? "[I]" : "[V]");
  if (n->ChildCount() == 0) return out;
  out += "(";
  for (int i = 0; i < n->ChildCount(); ++i) out += (i > 0 ? " " : "") + Dump(n->Child(i));
  return out + ")";
}

TEST(XMLStrict, BuildsTrees) {
  struct Case {
    const char* name;
    const char* text;
    const char* tree;
  };
  const Case cases[] = {
      {"nested", "<a><b>1</b><c>2</c></a>", "ROOT[V](a[I](b[I](1[V]) c[I](2[V])))"},
      {"declaration and blanks skipped", "  <?xml version=\"1.0\"?>\r\n <a>x</a>",
       "ROOT[V](a[I](x[V]))"},
      {"text keeps leading blanks, entities decoded", "<a>  x &amp; y</a>",
       "ROOT[V](a[I](  x & y[V]))"},
      {"empty element", "<a></a>", "ROOT[V](a[I])"},
      {"blanks between tags skipped", "<a>\r\n  <b>1</b>\r\n</a>", "ROOT[V](a[I](b[I](1[V])))"},
      {"closing tag at top level ends quietly", "<a>1</a></z><b>2</b>", "ROOT[V](a[I](1[V]))"},
      {"only blanks", "   \r\n ", "nil"},
      {"empty", "", "nil"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Dump(ParseXMLText(c.text, true).get()), c.tree);
  }
}

TEST(XMLStrict, RaisesWhenElementIsNotClosedByItsOwnTag) {
  struct Case {
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {"<a>x</b>", "Expected </a> found '/b'"},
      {"<a>x</A>", "Expected </a> found '/A'"},
      {"<a><b>x</b>", "Expected </a> found ''"},
      {"<group><param>1</group>", "Expected </param> found '/group'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      ParseXMLText(c.text, true);
      ADD_FAILURE() << "nothing raised";
    } catch (const Exception& e) {
      EXPECT_STREQ(e.ClassName(), "Exception");
      EXPECT_STREQ(e.what(), c.message);
    }
  }
}

TEST(XMLTolerant, BuildsTrees) {
  struct Case {
    const char* name;
    const char* text;
    const char* tree;
  };
  const Case cases[] = {
      {"names upper-cased", "<params><param>p</param></params>",
       "ROOT[V](PARAMS[I](PARAM[I](p[V])))"},
      {"empty element is a value", "<A></A>", "ROOT[V](A[V])"},
      {"entities kept in texts", "<A>x &amp; y</A>", "ROOT[V](A[I](x &amp; y[V]))"},
      {"backslash closing tag", "<A>1<\\A>", "ROOT[V](A[I](1[V]))"},
      {"case ignored", "<a>1</A>", "ROOT[V](A[I](1[V]))"},
      {"nested same name", "<A><A>1</A></A>", "ROOT[V](A[I](A[I](1[V])))"},
      {"siblings and text", "<A>1</A> mid <B>2</B>", "ROOT[V](A[I](1[V]) mid[V] B[I](2[V]))"},
      {"leading processing instruction", "<?xml?><A>1</A>", "ROOT[V](A[I](1[V]))"},
      {"tag with blank is text", "<A><b c>x</A>", "ROOT[V](A[I](<[V] b c>x[V]))"},
      {"unclosed element keeps what follows", "<A>1</A><B>2", "ROOT[V](A[I](1[V]) B[V] 2[V])"},
      {"empty tag name is text", "<A><>x</A>", "ROOT[V](A[I](<[V] >x[V]))"},
      {"leading blank gives nil", " <A>1</A>", "nil"},
      {"attribute gives nil", "<A b=\"1\">1</A>", "nil"},
      {"text first gives nil", "x<A>1</A>", "nil"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Dump(ParseXMLText(c.text, false).get()), c.tree);
  }
}

TEST(XMLTolerant, KeepsTokenAndContent) {
  const auto root = ParseXMLText("<A> <b>1</b> </A>", false);
  const TXMLNode* a = root->Child(0);
  EXPECT_EQ(root->token, "ROOT");
  EXPECT_EQ(a->token, "A");
  EXPECT_EQ(a->xml, "<b>1</b>");
  EXPECT_EQ(a->Child(0)->xml, "1");
}

TEST(XMLTolerant, KeepsAtMost20001SiblingsALevel) {
  std::string text = "<L>";
  for (int i = 0; i < 20002; ++i) text += "<I>" + std::to_string(i) + "</I>";
  text += "</L>";
  const auto root = ParseXMLText(text, false);
  const TXMLNode* list = root->Child(0);
  ASSERT_EQ(list->ChildCount(), 20001);
  EXPECT_EQ(list->Child(20000)->Child(0)->text, "20000");
}

TEST(XMLReaders, RefuseNestingPastTheLimit) {
  std::string deep;
  for (int i = 0; i <= kMaxXMLDepth; ++i) deep += "<a>";
  deep += "x";
  for (int i = 0; i <= kMaxXMLDepth; ++i) deep += "</a>";
  const std::string message = "XML nesting deeper than " + std::to_string(kMaxXMLDepth) + " levels";
  for (const bool strict : {true, false}) {
    SCOPED_TRACE(strict);
    try {
      ParseXMLText(deep, strict);
      ADD_FAILURE() << "nothing raised";
    } catch (const Exception& e) {
      EXPECT_EQ(e.what(), message);
    }
  }
}

TEST(XMLEntities, EscapeAndUnescape) {
  EXPECT_EQ(XMLEscape("a<b>&\"'"), "a&lt;b&gt;&amp;&quot;&apos;");
  EXPECT_EQ(XMLUnescape("&amp;lt;"), "&lt;");
  EXPECT_EQ(XMLUnescape("&lt;&gt;&quot;&apos;&amp;&#65;"), "<>\"'&&#65;");
  for (const char* text : {"", "plain", "&amp;lt;", "<a href=\"x\">'&'</a>", "&&;;"}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(XMLUnescape(XMLEscape(text)), text);
  }
}

TEST(XMLWriter, WritesNodes) {
  TXMLNode a;
  a.text = "A";
  a.NodeType = ndIdent;
  a.AddChild("x", ndValue);
  EXPECT_EQ(NodeToXML(&a, true), "<a>x</a>\r\n");
  a.AddChild("B", ndIdent);
  EXPECT_EQ(NodeToXML(&a, false), "<A>\r\nx<B></B>\r\n</A>\r\n");
  EXPECT_EQ(NodeToXML(nullptr, false), "");

  // Texts are stored escaped and written unescaped once: the output is well formed.
  TXMLNode v;
  v.text = "v";
  v.NodeType = ndIdent;
  v.AddChild("1 < 2", ndValue);
  EXPECT_EQ(v.Child(0)->text, "1 &lt; 2");
  EXPECT_EQ(NodeToXML(&v, false), "<v>1 < 2</v>\r\n");
}

TEST(XMLWriter, WritesAnEmptyElementOfTheTolerantReaderAsAnElement) {
  const auto root =
      ParseXMLText("<item><id>1</id><parent_id></parent_id><text>Root</text></item>", false);
  EXPECT_EQ(NodeToXML(root->Child(0), true),
            "<item>\r\n<id>1</id>\r\n<parent_id></parent_id>\r\n<text>Root</text>\r\n"
            "</item>\r\n");
  // The strict reader reads the text back as written.
  const auto again = ParseXMLText(NodeToXML(root->Child(0), true), true);
  EXPECT_EQ(again->Child(0)->ChildCount(), 3);
}

TEST(XMLNode, FindsByPath) {
  const auto root = ParseXMLText("<params><param>p</param><x><y>1</y></x></params>", false);
  const TXMLNode* param = root->Child(0)->Child(0);
  EXPECT_EQ(FindXMLPath("params\\param", root.get()), param);
  EXPECT_EQ(root->Child("Params\\PARAM\\"), param);
  EXPECT_EQ(FindXMLPath("params\\x\\y", root.get())->Child(0)->text, "1");
  EXPECT_EQ(FindXMLPath("", root.get()), root.get());
  EXPECT_EQ(FindXMLPath("params\\missing", root.get()), nullptr);
  EXPECT_EQ(FindXMLPath("params\\\\param", root.get()), nullptr);
  EXPECT_EQ(FindXMLPath("params", nullptr), nullptr);
}

TEST(XMLNode, ChildListOperations) {
  TXMLNode n;
  EXPECT_EQ(n.Child(0), nullptr);  // no list yet
  EXPECT_EQ(n.ChildIndex("a"), -1);
  EXPECT_EQ(n.Index(), -1);
  n.AddChild("a", ndIdent);
  n.AddChild("b", ndIdent);
  n.AddChild("A", ndIdent);
  EXPECT_EQ(n.ChildIndex("A"), 2);
  EXPECT_EQ(n.Child(1)->Index(), 1);
  EXPECT_EQ(n.Child(1)->Parent(), &n);
  try {
    n.Child(3);
    FAIL() << "nothing raised";
  } catch (const EListError& e) {
    EXPECT_STREQ(e.what(), "List index out of bounds (3)");
  }
  n.DeleteChild(7);
  n.DeleteChild(0);
  EXPECT_EQ(n.Child(0)->text, "b");
  n.DeleteChilds();
  EXPECT_EQ(n.ChildCount(), 0);
  EXPECT_THROW(n.Child(0), EListError);
}

TEST(XMLNode, AddChildsAsStringMovesTheFirstNode) {
  TXMLNode n;
  n.AddChild("keep", ndValue);
  TXMLNode* added = n.AddChildsAsString("<p><q>1</q></p><r>2</r>");
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(added->Parent(), &n);
  EXPECT_EQ(Dump(&n), "[V](keep[V] P[I](Q[I](1[V])))");
  EXPECT_EQ(n.AddChildsAsString(" no node"), nullptr);
  EXPECT_EQ(n.ChildCount(), 2);
}

}  // namespace
}  // namespace imp::xml
