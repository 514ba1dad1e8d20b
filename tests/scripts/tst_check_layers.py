#!/usr/bin/env python3
"""The layer check on small trees made here: three folders, low, mid and top, where mid may include
low, and top may include mid, and low only from its unit Bridge. Each case writes one file whose
third line is the include, and expects the check to pass or to name that file, line and include."""
import os
import subprocess
import sys
import tempfile
import unittest

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'scripts', 'check-layers.py')
ARROWS = 'low\nmid low\ntop mid low=Bridge\n'
HEADERS = ['low/L.h', 'mid/M.h', 'top/T.h', 'other/X.h']

# file written, its third line, whether the check must refuse it
CASES = [
    ('mid/A.cpp', '#include "low/L.h"', False),
    ('mid/A.cpp', '#include "mid/M.h"', False),
    ('low/A.cpp', '#include "mid/M.h"', True),
    ('mid/A.cpp', '#include "top/T.h"', True),
    ('mid/A.h', '  #  include "top/T.h"', True),
    ('mid/A.cpp', '// #include "top/T.h"', False),
    ('mid/A.cpp', '#include <top/T.h>', False),
    ('mid/A.cpp', '#include "other/X.h"', True),
    ('mid/A.cpp', '#include "ui_A.h"', False),
    ('mid/A.cpp', '#include "../low/L.h"', False),
    ('low/A.cpp', '#include "../mid/M.h"', True),
    ('top/A.cpp', '#include "mid/M.h"', False),
    ('top/A.cpp', '#include "low/L.h"', True),
    ('top/Bridge.cpp', '#include "low/L.h"', False),
    ('top/Bridge.h', '#include "low/L.h"', False),
    ('mid/A.ui', '<customwidget><class>T</class><header>top/T.h</header></customwidget>', True),
    ('mid/A.ui', '<customwidget><class>L</class><header>low/L.h</header></customwidget>', False),
]


def make_tree(root, path, line):
    for header in HEADERS:
        os.makedirs(os.path.join(root, os.path.dirname(header)), exist_ok=True)
        open(os.path.join(root, header), 'w').close()
    with open(os.path.join(root, 'layers.txt'), 'w') as f:
        f.write(ARROWS)
    with open(os.path.join(root, path), 'w') as f:
        f.write('// a unit of the fixture\n#include <QString>\n%s\nint x;\n' % line)


def run_check(root):
    return subprocess.run([sys.executable, CHECK, os.path.join(root, 'layers.txt'), root],
                          capture_output=True, text=True)


class TestCheckLayers(unittest.TestCase):
    def test_cases(self):
        for path, line, refused in CASES:
            with self.subTest(path=path, line=line), tempfile.TemporaryDirectory() as root:
                make_tree(root, path, line)
                result = run_check(root)
                if refused:
                    self.assertEqual(result.returncode, 1, result.stdout)
                    name = line.split('"')[1] if '"' in line else line.split('<header>')[1].split('<')[0]
                    self.assertIn('%s:3: #include "%s"' % (path, name), result.stdout)
                else:
                    self.assertEqual(result.returncode, 0, result.stdout + result.stderr)

    def test_every_offence_is_named(self):
        with tempfile.TemporaryDirectory() as root:
            make_tree(root, 'low/A.cpp', '#include "mid/M.h"')
            with open(os.path.join(root, 'mid/B.cpp'), 'w') as f:
                f.write('#include "low/L.h"\n#include "top/T.h"\n#include "other/X.h"\n')
            result = run_check(root)
            self.assertEqual(result.returncode, 1)
            offences = [line for line in result.stdout.splitlines() if '#include' in line]
            self.assertEqual(offences, [
                'low/A.cpp:3: #include "mid/M.h": low may not include mid',
                'mid/B.cpp:2: #include "top/T.h": mid may not include top',
                'mid/B.cpp:3: #include "other/X.h": mid may not include other',
            ])

    def test_missing_arrows_or_folder_is_an_error(self):
        with tempfile.TemporaryDirectory() as root:
            result = run_check(root)
            self.assertEqual(result.returncode, 2)
            with open(os.path.join(root, 'layers.txt'), 'w') as f:
                f.write('gone\n')
            self.assertEqual(run_check(root).returncode, 2)


if __name__ == '__main__':
    unittest.main()
