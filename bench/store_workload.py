"""A stocktaking export shaped like a real store's: 60,000 item rows x 9 columns under a
header row. Every item code is a distinct 13-digit text (an EAN-13 with its check digit)
and nearly every product name is distinct, so the string table is as large as in the
exports users bring, not a few thousand values repeated.

    store_workload.py xls FILE [ROWS]    written by xlwt
    store_workload.py xlsx FILE [ROWS]   written by openpyxl (write_only)

bench/store_workload.h builds the same rows in C++; keep the two in step.
"""
import sys

HEADER = ['商品编码', '商品名称', '规格', '单位', '类别', '库存数量', '零售价', '进价', '货架']
BRANDS = ['康师傅', '统一', '农夫山泉', '娃哈哈', '伊利', '蒙牛', '百事', '可口可乐', '旺旺',
          '达利园', '盼盼', '好丽友', '乐事', '奥利奥', '德芙', '雀巢', '青岛', '雪花', '燕京',
          '百威', '海天', '李锦记', '老干妈', '金龙鱼', '鲁花', '五得利', '三全', '思念',
          '湾仔码头', '双汇', '金锣', '雨润', '洽洽', '三只松鼠', '良品铺子', '百草味', '来伊份']
GOODS = ['红烧牛肉面', '老坛酸菜面', '矿泉水', '纯净水', '绿茶', '冰红茶', '酸奶', '纯牛奶',
         '薯片', '饼干', '威化', '蛋黄派', '巧克力', '咖啡', '啤酒', '酱油', '蚝油', '辣椒酱',
         '调和油', '花生油', '面粉', '水饺', '汤圆', '火腿肠', '瓜子', '坚果', '牛肉干',
         '果冻', '口香糖', '洗发水', '沐浴露', '牙膏', '纸巾', '洗衣液', '电池', '雨伞',
         '方便粉丝', '八宝粥', '午餐肉', '豆奶', '橙汁', '苏打水', '功能饮料']
UNITS = ['个', '瓶', '袋', '盒', '包', '罐', '支', '箱']
KINDS = ['食品', '饮料', '酒水', '粮油', '日化', '冷冻', '休闲零食', '乳制品', '调味品',
         '百货', '烟草', '生鲜']


def ean13(body12):
    s = sum(int(d) * (3 if i % 2 else 1) for i, d in enumerate(body12))
    return body12 + str((10 - s % 10) % 10)


def row_values(r):
    """Row r (0-based item number) as the nine cell values."""
    code = ean13('69%010d' % (r * 7919 % 10000000000))
    # (r % 37, r // 37 % 43, weight) picks a distinct name for every row; every 50th row
    # repeats its neighbour's name, as exports list one product under two codes.
    n = r - 1 if r % 50 == 49 else r
    weight = 50 + (n * 7) % 950
    name = BRANDS[n % 37] + GOODS[n // 37 % 43] + '%dg' % weight
    spec = '%dg*%d' % (weight, 1 + r % 24)
    stock = (r * 13) % 400 - 20
    price = ((r * 37) % 10000) / 100.0 + 0.5
    cost = round(price * 0.78, 2)
    shelf = '%s-%02d-%02d' % ('ABCDEFGH'[r % 8], r // 8 % 40 + 1, r % 12 + 1)
    return [code, name, spec, UNITS[r % 8], KINDS[r % 12], stock, price, cost, shelf]


def write_xls(path, rows):
    import xlwt
    wb = xlwt.Workbook(encoding='utf-8')
    ws = wb.add_sheet('商品资料')
    for c, h in enumerate(HEADER):
        ws.write(0, c, h)
    for r in range(rows):
        for c, v in enumerate(row_values(r)):
            ws.write(r + 1, c, v)
    wb.save(path)


def write_xlsx(path, rows):
    import openpyxl
    wb = openpyxl.Workbook(write_only=True)
    ws = wb.create_sheet('商品资料')
    ws.append(HEADER)
    for r in range(rows):
        ws.append(row_values(r))
    wb.save(path)


if __name__ == '__main__':
    rows = int(sys.argv[3]) if len(sys.argv) > 3 else 60000
    {'xls': write_xls, 'xlsx': write_xlsx}[sys.argv[1]](sys.argv[2], rows)
