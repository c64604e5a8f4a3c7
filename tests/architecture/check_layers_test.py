#!/usr/bin/env python3
"""scripts/check-layers on small fixture trees: each tree holds one kind of fault (or none), and the
checker must fail for exactly that reason, naming the file and line that cause it."""

import os
import subprocess
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
CHECKER = os.path.join(HERE, "..", "..", "scripts", "check-layers")
FIXTURES = os.path.join(HERE, "fixtures")


def run(*arguments):
    result = subprocess.run(
        [sys.executable, CHECKER, *arguments], capture_output=True, text=True, check=False
    )
    return result.returncode, result.stdout, result.stderr


class CheckLayersTest(unittest.TestCase):
    def test_fixture_trees(self):
        # tree, exit status, texts the report must contain, texts it must not
        cases = [
            ("clean", 0, [], ["violation"]),
            (
                "upward",
                1,
                ["Frames/Frame.h:2: includes Devices/Device.h of layer capture from layer media", "1 layering"],
                ["Kernel/"],
            ),
            (
                "cycle",
                1,
                [
                    "folders include each other in a cycle: Audio, Devices",
                    "Audio/Mic.h:2 -> Devices/Device.h",
                    "Devices/Linux/Pulse.cpp:1 -> Audio/Mic.h",
                ],
                ["does not build on"],
            ),
            # Found beside the including file, the sub-folder's header is still the higher layer's.
            (
                "subfolder",
                1,
                ["Utilities/Json.h:2: includes Utilities/Storage/Project.h of layer storage from layer base"],
                ["Project.h:2: includes"],
            ),
            ("unmapped", 1, ["Version.cpp: in no layer's folder"], []),
            ("badtable", 2, ["base builds on media, which is not a layer listed above it"], []),
        ]
        for tree, status, wanted, unwanted in cases:
            with self.subTest(tree=tree):
                code, _, report = run(os.path.join(FIXTURES, tree))
                self.assertEqual(code, status, report)
                for text in wanted:
                    self.assertIn(text, report)
                for text in unwanted:
                    self.assertNotIn(text, report)

    def test_graph_lists_each_folder_edge_once(self):
        code, graph, report = run("--graph", os.path.join(FIXTURES, "clean"))
        self.assertEqual(code, 0, report)
        self.assertEqual(
            graph.splitlines(),
            ["Devices -> Frames", "Frames -> Kernel", "Grab -> Devices Kernel"],
        )

    def test_missing_tree_is_an_error_not_a_pass(self):
        code, _, report = run(os.path.join(FIXTURES, "no-such-tree"))
        self.assertEqual(code, 2)
        self.assertIn("no such folder", report)


if __name__ == "__main__":
    unittest.main()
